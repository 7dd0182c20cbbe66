// The centre filler's edge walk against its arithmetic written out row by
// row (precise.h): random outlines, convex or not, reaching past the buffer,
// for each attribute group set, with and without perspective, over bands
// of every parity down to one row. Each row of the band must hold the x,
// 1/w and used attributes of the last edge crossing its centre, bit for bit,
// and no row outside the band may change.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "draw_fixture.h"
#include "raster/fillers.h"
#include "raster/precise.h"
#include "raster/rasterizer.h"

namespace {

using namespace tq::raster;

// A vertex's record: 1/w (or 1), depth as it is, the others times 1/w.
void record(const raster_vertex &v, bool persp, float (&at)[precise_fields]) {
    const float q = !persp ? 1.0f : (v.w != 0 ? 65536.0f / static_cast<float>(v.w) : 0.0f);
    at[field_q] = q;
    for (int k = 0; k < attribute_count; ++k) {
        const float a = static_cast<float>(v.*attributes[k].vertex);
        at[field_of(k)] = attributes[k].g == group::depth ? a : a * q;
    }
}

struct expected_end {
    bool stored = false;
    double x = 0;
    float at[precise_fields] = {};
};

// One edge from top to bottom: the rows of [first, last) whose centre c has
// top <= c < bottom.
void expect_edge(std::vector<expected_end> &table, const raster_vertex &top, const raster_vertex &bottom, bool persp,
                 int first, int last) {
    const double yt = top.y / 65536.0, yb = bottom.y / 65536.0, xt = top.x / 65536.0, xb = bottom.x / 65536.0;
    float at[precise_fields], ab[precise_fields];
    record(top, persp, at);
    record(bottom, persp, ab);
    for (int y = first; y < last; ++y) {
        const double c = y + 0.5;
        if (!(yt <= c && c < yb)) continue;
        const double s = (c - yt) / (yb - yt);
        expected_end &e = table[static_cast<std::size_t>(y)];
        e.stored = true;
        e.x = xt + s * (xb - xt);
        const float fs = static_cast<float>(s);
        for (int k = 0; k < precise_fields; ++k) e.at[k] = at[k] + fs * (ab[k] - at[k]);
    }
}

class CentreWalk : public DrawContext {
protected:
    std::mt19937 rng{20270103};
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    raster_vertex any_vertex() {
        raster_vertex v{};
        // Sub-pixel positions from above the buffer to below it.
        v.x = between(-8 * 65536, (width + 8) * 65536);
        v.y = between(-6 * 65536, (height + 6) * 65536);
        v.w = between(0, 3) == 0 ? 0 : between(1, 40 * 65536);
        for (const attribute &a : attributes)
            if (a.vertex != &raster_vertex::w) v.*a.vertex = between(-300 * 65536, 300 * 65536);
        return v;
    }

    // A vertex on or next to a row's centre or edge, from rows above the
    // buffer to rows below it: the first and last rows of its edges fall
    // on the boundaries of the rule (a centre at the top is in, one at the
    // bottom out).
    raster_vertex snapped_vertex() {
        const int offsets[] = {0, 1, 32767, 32768, 32769, 65535};
        auto near = [&](int lo, int hi) {
            return between(lo, hi) * 65536 + offsets[between(0, static_cast<int>(std::size(offsets)) - 1)];
        };
        raster_vertex v = any_vertex();
        v.x = near(-3, width + 3);
        v.y = near(-3, height + 3);
        return v;
    }

    // Walks `rounds` random outlines of vertices from `vertex` and checks
    // every row of the band, counting them in `checked_rows`.
    template <class Vertex>
    void check_walks(int rounds, Vertex vertex, int &checked_rows);
};

template <class Vertex>
void CentreWalk::check_walks(int rounds, Vertex vertex, int &checked_rows) {
    const unsigned depth = group_bit(group::depth), texture = group_bit(group::texture),
                   colour = group_bit(group::colour), lighting = group_bit(group::lighting),
                   fog = group_bit(group::fog);
    const unsigned group_sets[] = {0, depth, texture, depth | colour, depth | colour | fog, lighting, fog, all_groups};
    const auto rows = static_cast<std::size_t>(height);
    std::vector<precise_end> before_left(rows), before_right(rows);
    for (int round = 0; round < rounds; ++round) {
        const int count = between(3, 7);
        std::vector<raster_vertex> v(static_cast<std::size_t>(count));
        for (raster_vertex &p : v) p = vertex();
        if (round % 4 == 0) v[1].y = v[0].y;  // a level edge
        int first = 0, last = 0;
        centre_rows(v.data(), count, first, last);
        // The whole polygon, a band cut through it, or a single row.
        int lo = 0, hi = height;
        if (round % 3 == 1) {
            lo = between(0, height - 1);
            hi = between(lo + 1, height);
        } else if (round % 3 == 2) {
            lo = between(0, height - 1);
            hi = lo + 1;
        }
        first = std::max(first, lo);
        last = std::min(last, hi);
        if (first >= last) continue;
        const bool persp = round % 2 == 0;
        const unsigned groups = group_sets[round % std::size(group_sets)];

        // Every byte set, so that a row written outside the band shows.
        std::memset(rs.centre_left, round & 0xff, rows * sizeof(precise_end));
        std::memset(rs.centre_right, (round + 1) & 0xff, rows * sizeof(precise_end));
        std::memcpy(before_left.data(), rs.centre_left, rows * sizeof(precise_end));
        std::memcpy(before_right.data(), rs.centre_right, rows * sizeof(precise_end));
        centre_walk(v.data(), count, persp, groups, first, last);

        std::vector<expected_end> left(rows), right(rows);
        for (int i = 0; i < count; ++i) {
            const raster_vertex &a = v[static_cast<std::size_t>(i)];
            const raster_vertex &b = v[static_cast<std::size_t>((i + 1) % count)];
            if (a.y <= b.y) expect_edge(right, a, b, persp, first, last);
            else expect_edge(left, b, a, persp, first, last);
        }
        for (int y = 0; y < height; ++y) {
            const auto r = static_cast<std::size_t>(y);
            if (y < first || y >= last) {
                ASSERT_EQ(std::memcmp(&rs.centre_left[y], &before_left[r], sizeof(precise_end)), 0)
                    << "round " << round << ": row " << y << " outside the band written";
                ASSERT_EQ(std::memcmp(&rs.centre_right[y], &before_right[r], sizeof(precise_end)), 0)
                    << "round " << round << ": row " << y << " outside the band written";
                continue;
            }
            for (const bool is_left : {true, false}) {
                const expected_end &e = (is_left ? left : right)[r];
                const precise_end &got = (is_left ? rs.centre_left : rs.centre_right)[y];
                ASSERT_TRUE(e.stored) << "round " << round << ": row " << y << " crossed by no edge";
                EXPECT_EQ(std::memcmp(&got.x, &e.x, sizeof e.x), 0)
                    << "round " << round << ", row " << y << (is_left ? " left" : " right") << ": x";
                EXPECT_EQ(std::memcmp(&got.at[field_q], &e.at[field_q], sizeof(float)), 0)
                    << "round " << round << ", row " << y << ": 1/w";
                for (int k = 0; k < attribute_count; ++k) {
                    if (!(groups & group_bit(attributes[k].g))) continue;
                    EXPECT_EQ(std::memcmp(&got.at[field_of(k)], &e.at[field_of(k)], sizeof(float)), 0)
                        << "round " << round << ", row " << y << (is_left ? " left" : " right") << ": attribute "
                        << k;
                }
            }
            ++checked_rows;
        }
    }
}

TEST_F(CentreWalk, stores_each_band_row_as_the_last_edge_crossing_it) {
    int checked_rows = 0;
    check_walks(
        400, [&] { return any_vertex(); }, checked_rows);
    EXPECT_GT(checked_rows, 2000);
}

TEST_F(CentreWalk, stores_the_rows_of_vertices_on_centres_and_edges) {
    int checked_rows = 0;
    check_walks(
        400, [&] { return snapped_vertex(); }, checked_rows);
    EXPECT_GT(checked_rows, 2000);
}

}  // namespace
