/*
 * Decoding runs in one pass from file bytes to pixel words. `decode_png_rgb8` walks the chunks,
 * joins the IDAT bodies into one zlib stream, has `inflate` expand it into filtered rows, compares
 * the Adler-32 sum, then undoes the filters in place and packs the pixels. `inflate` shares one
 * `bit_reader` and one output vector across its blocks, so a copy may reach back into an earlier
 * block. Failures set `error` and return false at once, and the results sit in local vectors until
 * everything has passed.
 */
#include "png_decode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace exact {

namespace {

// ---- Inflate (RFC 1951) ------------------------------------------------------

// Bits of the deflate stream, least significant first.
struct bit_reader {
    const std::uint8_t *data;
    std::size_t size, pos = 0;
    // The low `count` bits of `buffer` are loaded but not yet handed out; `pos` is the next byte
    // to load.
    std::uint32_t buffer = 0;
    int count = 0;
    bool overrun = false;

    // The next n bits (n <= 24); past the end of the data they read as 0 and
    // `overrun` is set.
    std::uint32_t bits(int n) {
        // Bytes are loaded only while too few bits are held, so fewer than 8 stay behind after a
        // call. With n up to 24, at most 31 bits are buffered and nothing is shifted out of the
        // 32-bit word. For n = 0 nothing is loaded and the result is 0, which the tables of extra
        // bits rely on.
        while (count < n) {
            std::uint32_t byte = 0;
            if (pos < size) {
                byte = data[pos++];
            } else {
                overrun = true;
            }
            buffer |= byte << count;
            count += 8;
        }
        const std::uint32_t v = buffer & ((1u << n) - 1u);
        buffer >>= n;
        count -= n;
        return v;
    }
    // Drops the rest of the current byte. No whole byte is lost, because `bits` leaves fewer than
    // 8 bits behind, so `pos` is then exactly the next unread byte.
    void to_byte() {
        buffer = 0;
        count = 0;
    }
};

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct huffman {
    std::uint16_t count[16] = {};
    // 288 entries hold the largest alphabet in use, the fixed literal/length code.
    std::uint16_t symbol[288] = {};
};

// Builds the code from the lengths of n symbols. Returns false for an
// over-subscribed set of lengths; an incomplete code is allowed (a stream
// may use a single distance code), and a symbol it lacks fails in decode.
bool build(huffman &h, const std::uint8_t *lengths, int n) {
    for (auto &c : h.count) c = 0;
    for (int s = 0; s < n; ++s) h.count[lengths[s]]++;
    // Length 0 marks a symbol that has no code, so it must not count as one.
    h.count[0] = 0;
    // `left` is the number of codes still free at the current length; it doubles with each extra
    // bit. Three codes of length 1 give 2 - 3 = -1, more than the bits can tell apart.
    int left = 1;
    for (int len = 1; len < 16; ++len) {
        left = left * 2 - h.count[len];
        if (left < 0) return false;
    }
    // `offsets[len]` is where the symbols of that length start in `symbol`. Lengths {2, 1, 3, 3}
    // give offsets 0, 1, 2 for lengths 1, 2, 3, and the symbol order 1, 0, 2, 3.
    std::uint16_t offsets[16] = {};
    for (int len = 1; len < 15; ++len) offsets[len + 1] = static_cast<std::uint16_t>(offsets[len] + h.count[len]);
    for (int s = 0; s < n; ++s)
        if (lengths[s] != 0) h.symbol[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
    return true;
}

// The next symbol, or -1 when the bits match no code.
int decode(bit_reader &in, const huffman &h) {
    // `first` is the lowest code of the current length and `index` the place of its symbol. With
    // the lengths {2, 1, 3, 3}, the bits 1, 1, 0 miss at lengths 1 and 2, which moves `first` to 6
    // and `index` to 2; the code is then 6, and `symbol[2]` is symbol 2.
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
        // Huffman codes are packed with their top bit first, unlike the other fields, so they are
        // gathered one bit at a time.
        code |= static_cast<int>(in.bits(1));
        const int count = h.count[len];
        if (code - count < first) return h.symbol[index + (code - first)];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return -1;
}

// Indexed by symbol - 257: the shortest length of each symbol, to which its extra bits are added.
// Symbol 266 has base 13 and one extra bit, so it means 13 or 14.
constexpr std::uint16_t length_base[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The same scheme for distances: code 4 has base 5 and one extra bit, so 5 or 6. The last code
// reaches 24577 + 8191 = 32768.
constexpr std::uint16_t dist_base[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                         193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t dist_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The literals and copies of one compressed block, appended to out, which
// may not grow past `limit` bytes.
bool inflate_codes(bit_reader &in, const huffman &lit, const huffman &dist, std::vector<std::uint8_t> &out,
                   std::size_t limit, std::string &error) {
    for (;;) {
        int s = decode(in, lit);
        // The zeros read past the end can form a valid code, so `overrun` is tested as well as the
        // symbol. The comma expression sets the message and returns false.
        if (s < 0 || in.overrun) return error = "bad literal/length code", false;
        if (s < 256) {
            if (out.size() >= limit) return error = "more image data than the header allows", false;
            out.push_back(static_cast<std::uint8_t>(s));
            continue;
        }
        if (s == 256) return true;
        s -= 257;
        // The fixed code also has symbols 286 and 287, which have no entry in the length tables.
        if (s >= 29) return error = "bad length symbol", false;
        const std::size_t len = length_base[s] + in.bits(length_extra[s]);
        const int d = decode(in, dist);
        if (d < 0 || d >= 30) return error = "bad distance code", false;
        const std::size_t back = dist_base[d] + in.bits(dist_extra[d]);
        if (in.overrun) return error = "deflate stream ends early", false;
        // Keeps `out.size() - back` below from wrapping around.
        if (back > out.size()) return error = "distance reaches before the start", false;
        if (out.size() + len > limit) return error = "more image data than the header allows", false;
        // Byte by byte, because the source may overlap the bytes being written: back = 1 with len
        // = 5 repeats the last byte five times.
        for (std::size_t i = 0; i < len; ++i) out.push_back(out[out.size() - back]);
    }
}

// Expands raw deflate data, without the zlib header and checksum, block by block until one carries
// the last-block bit. `limit` bounds the whole output, not a single block.
bool inflate(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &out, std::size_t limit,
             std::string &error) {
    bit_reader in{data, size};
    for (bool last = false; !last;) {
        last = in.bits(1) != 0;
        const std::uint32_t type = in.bits(2);
        if (type == 0) {
            // A stored block's lengths and data start on a byte boundary and are read straight
            // from `data`, so the bit buffer must be empty before `pos` is used and moved here.
            in.to_byte();
            if (in.pos + 4 > size) return error = "stored block ends early", false;
            const unsigned len = data[in.pos] | data[in.pos + 1] << 8;
            const unsigned nlen = data[in.pos + 2] | data[in.pos + 3] << 8;
            in.pos += 4;
            // The second field is the complement of the first: length 5 goes with 0xfffa. The mask
            // removes the upper bits that `~` sets in the wider type.
            if (len != (~nlen & 0xffffu)) return error = "stored block length check fails", false;
            if (in.pos + len > size) return error = "stored block ends early", false;
            if (out.size() + len > limit) return error = "more image data than the header allows", false;
            out.insert(out.end(), data + in.pos, data + in.pos + len);
            in.pos += len;
        } else if (type == 1) {
            std::uint8_t lengths[288 + 30];
            for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9
                                                                 : s < 280   ? 7
                                                                             : 8;
            for (int s = 0; s < 30; ++s) lengths[288 + s] = 5;
            huffman lit, dist;
            // These results need no test, as the lengths are constants: the literal code is
            // exactly full, and the distance code uses 30 of its 32 five-bit codes. The two spare
            // ones fail in `decode`.
            build(lit, lengths, 288);
            build(dist, lengths + 288, 30);
            if (!inflate_codes(in, lit, dist, out, limit, error)) return false;
        } else if (type == 2) {
            const int nlen = static_cast<int>(in.bits(5)) + 257;
            const int ndist = static_cast<int>(in.bits(5)) + 1;
            const int ncode = static_cast<int>(in.bits(4)) + 4;
            // The bit fields can express up to 288 and 32, more than `lengths` has room for.
            if (nlen > 286 || ndist > 30) return error = "bad code counts", false;
            static constexpr std::uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
            // Used twice: first for the 19 lengths of the code-length code, then for the real
            // lengths. `lencode` is built in between, and at least 258 entries are then filled
            // from the start, so no old value remains.
            std::uint8_t lengths[286 + 30] = {};
            for (int i = 0; i < ncode; ++i) lengths[order[i]] = static_cast<std::uint8_t>(in.bits(3));
            huffman lencode;
            if (!build(lencode, lengths, 19)) return error = "bad code-length code", false;
            // Literal and distance lengths form one run, so a repeat may cross from the first set
            // into the second.
            for (int i = 0; i < nlen + ndist;) {
                const int s = decode(in, lencode);
                if (s < 0 || in.overrun) return error = "bad code-length symbol", false;
                if (s < 16) {
                    lengths[i++] = static_cast<std::uint8_t>(s);
                    continue;
                }
                std::uint8_t value = 0;
                int repeat;
                // Symbol 16 repeats the previous length 3 to 6 times, 17 gives 3 to 10 zeros, and
                // 18 gives 11 to 138 zeros.
                if (s == 16) {
                    if (i == 0) return error = "repeat with no length before it", false;
                    value = lengths[i - 1];
                    repeat = 3 + static_cast<int>(in.bits(2));
                } else if (s == 17) {
                    repeat = 3 + static_cast<int>(in.bits(3));
                } else {
                    repeat = 11 + static_cast<int>(in.bits(7));
                }
                if (i + repeat > nlen + ndist) return error = "code lengths run past their count", false;
                while (repeat-- > 0) lengths[i++] = value;
            }
            // Without symbol 256 the block could not end properly. The index is within the literal
            // lengths, since `nlen` is at least 257.
            if (lengths[256] == 0) return error = "no end-of-block code", false;
            huffman lit, dist;
            if (!build(lit, lengths, nlen) || !build(dist, lengths + nlen, ndist)) return error = "bad code lengths", false;
            if (!inflate_codes(in, lit, dist, out, limit, error)) return false;
        } else {
            return error = "bad block type", false;
        }
        if (in.overrun) return error = "deflate stream ends early", false;
    }
    return true;
}

// ---- PNG ---------------------------------------------------------------------

std::uint32_t be32(const std::uint8_t *p) {
    // Widened before the shift: a byte of 0x80 or more, promoted to int, would not fit after a
    // shift by 24.
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

std::uint32_t adler32(const std::vector<std::uint8_t> &bytes) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : bytes) {
        // Reducing at every byte keeps both sums below 65521, so neither can overflow, however
        // long the data is.
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    return b << 16 | a;
}

// Picks whichever of left, above and upper left is nearest to a + b - c; the order of the tests
// settles ties as a, then b, then c. For a = 10, b = 20, c = 12 the estimate is 18 and the result
// 20.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

bool decode_png_rgb8(const std::vector<std::uint8_t> &file, std::vector<std::uint32_t> &words, int &width,
                     int &height, std::string &error) {
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) return error = "not a PNG file", false;
    std::uint32_t w = 0, h = 0;
    bool have_header = false, ended = false;
    std::vector<std::uint8_t> compressed;
    for (std::size_t pos = 8; !ended;) {
        // 12 bytes are the length, type and CRC fields around a chunk's body. `pos` never passes
        // the file size, so the subtraction cannot wrap; a file without IEND ends up here too.
        if (file.size() - pos < 12) return error = "chunk past the end of the file", false;
        const std::uint32_t len = be32(&file[pos]);
        // Compared by subtraction, because adding a length near 2^32 to `pos` could wrap where
        // `size_t` has 32 bits.
        if (len > file.size() - pos - 12) return error = "chunk past the end of the file", false;
        const std::uint8_t *type = &file[pos + 4], *body = &file[pos + 8];
        const std::string name(reinterpret_cast<const char *>(type), 4);
        if (name == "IHDR") {
            if (len != 13) return error = "bad IHDR", false;
            w = be32(body);
            h = be32(body + 4);
            if (body[8] != 8 || body[9] != 2) return error = "not 8-bit RGB", false;
            if (body[10] != 0 || body[11] != 0 || body[12] != 0) return error = "interlaced or unknown method", false;
            // With both sides at most 32767, the size of the filtered rows stays below 2^32 and
            // the sides fit an int.
            if (w == 0 || h == 0 || w > 32767 || h > 32767) return error = "bad picture size", false;
            have_header = true;
        } else if (name == "IDAT") {
            if (!have_header) return error = "IDAT before IHDR", false;
            // The zlib stream may be split between IDAT chunks at any byte, so it is joined before
            // being read.
            compressed.insert(compressed.end(), body, body + len);
        } else if (name == "IEND") {
            ended = true;
        } else if ((type[0] & 0x20) == 0) {
            // A clear 0x20 bit means an upper-case first letter, a chunk that a reader must
            // understand. Others, such as gAMA, are skipped.
            return error = "unknown critical chunk " + name, false;
        }
        pos += 12 + static_cast<std::size_t>(len);
    }
    if (!have_header) return error = "no IHDR", false;
    // Two header bytes and four checksum bytes; the subtractions of 6 and 4 below depend on this.
    if (compressed.size() < 6) return error = "no image data", false;
    const unsigned cmf = compressed[0], flg = compressed[1];
    // The method must be deflate, the two bytes read as one number must divide by 31, and no
    // preset dictionary may be asked for. 0x78 0x9c passes: 30876 = 31 * 996.
    if ((cmf & 0x0f) != 8 || (cmf << 8 | flg) % 31 != 0 || (flg & 0x20) != 0) return error = "bad zlib header", false;

    const std::size_t row_bytes = 3 * static_cast<std::size_t>(w);
    // Each row has one filter byte before its pixels: 157 x 150 gives (471 + 1) * 150 = 70800.
    const std::size_t raw_size = (row_bytes + 1) * h;
    std::vector<std::uint8_t> raw;
    raw.reserve(raw_size);
    if (!inflate(compressed.data() + 2, compressed.size() - 6, raw, raw_size, error)) return false;
    if (raw.size() != raw_size) return error = "less image data than the header needs", false;
    // The checksum covers the rows as filtered, so it must be compared before the loop below
    // changes them.
    if (adler32(raw) != be32(&compressed[compressed.size() - 4])) return error = "zlib checksum fails", false;

    // Undo the row filters in place: each row's bytes follow its filter byte.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    for (std::size_t y = 0; y < h; ++y) {
        std::uint8_t *row = &raw[y * (row_bytes + 1) + 1];
        // The row above has already been restored, and the predictors need its final bytes, so
        // rows go from top to bottom.
        const std::uint8_t *up = y > 0 ? row - (row_bytes + 1) : nullptr;
        const int filter = row[-1];
        if (filter > 4) return error = "bad row filter", false;
        for (std::size_t i = 0; i < row_bytes; ++i) {
            // The neighbours are the same colour channel one pixel to the left, above, and above
            // left, hence the step of 3. Those outside the picture count as 0.
            const int a = i >= 3 ? row[i - 3] : 0, b = up ? up[i] : 0, c = up && i >= 3 ? up[i - 3] : 0;
            const int predict = filter == 1 ? a : filter == 2 ? b
                                              : filter == 3   ? (a + b) / 2
                                              : filter == 4   ? paeth(a, b, c)
                                                              : 0;
            // The sum wraps modulo 256: 250 with a prediction of 10 gives 4.
            row[i] = static_cast<std::uint8_t>(row[i] + predict);
        }
        for (std::size_t x = 0; x < w; ++x)
            out[y * w + x] = static_cast<std::uint32_t>(row[3 * x]) << 16 | static_cast<std::uint32_t>(row[3 * x + 1]) << 8 |
                             row[3 * x + 2];
    }
    // The outputs are first touched here, after the last check that can fail.
    words.swap(out);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool read_file(const std::string &path, std::vector<std::uint8_t> &bytes) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[65536];
    // `fread` returns 0 both at the end and on an error, so `ferror` must tell them apart before
    // the file is closed. `bytes` is replaced only on success; an empty file succeeds and leaves
    // it empty.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.insert(out.end(), chunk, chunk + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok) bytes.swap(out);
    return ok;
}

}  // namespace exact
