#!/usr/bin/env python3
# Writes the tarq fuzzer's seeds for the opt-in capabilities into
# fuzz/corpus/tarq/: call sequences in the byte language of
# fuzz/fuzz_tarq.cpp (one operation byte, then its arguments).
import os
import random

random.seed(15)


def enable(c): return [1, 0, 0, c]
def disable(c): return [1, 1, 0, c]


def real(v):  # a small float: a signed byte in 32nds
    assert -4 <= v < 4
    return [0, int(round(v * 32)) & 0xff]


def vtx(x, y, z): return real(x) + real(y) + real(z + 3) + real(0) + [4]
def col(r, g, b): return real(r) + real(g) + real(b) + real(1) + [0]
def nrm(x, y, z): return real(x) + real(y) + real(z) + real(0) + [2]
def tex(u, v): return real(u) + real(v) + real(0) + real(0) + [3]
def prim(mode, items): return [7, 0, mode, len(items)] + sum(items, []) + [1]


# Identity modelview, projection of 60 degrees from 0.25 to 100.
persp = [3, 0, 0, 2, 3, 1, 3, 10] + real(2) + real(1) + real(0.25) + real(1) + [3, 0, 0, 1, 3, 1]
texture = ([5, 0, 0, 1, 1] + [5, 2, 0, 0, 0, 1] +
           [5, 4, 5, 0, 7, 0, 7, 1, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0] + enable(6))
clear_depth = [0, 2] + real(1) + [0, 3, 0, 0, 2]
caps = enable(16) + enable(17) + enable(18)

floor = [40, 30] + caps + disable(8) + persp + texture
for k in range(3):
    floor += prim(2, [col(1, 1, 1), tex(0, 0), vtx(-3, -0.5, -3 - k), tex(2, 0), vtx(3, -0.5, -3 - k),
                      tex(2, 2), vtx(3, -0.5, 0.9), tex(0, 2), vtx(-3, -0.5, 0.9)])
floor += [13, 100, 13, 250]

lit = [50, 40] + caps + enable(1) + enable(14) + enable(2) + persp + clear_depth
for k in range(3):
    lit += prim(1, [nrm(0, 0, 1), col(1, 0.5, 0), vtx(-2, -1, -1 - k), col(0, 1, 0), vtx(0, 2, 0.9),
                    col(0, 0, 1), vtx(2, -1, -1 - k)])
lit += disable(14) + disable(0) + prim(1, [vtx(-1, -1, -1), vtx(0, 1, 0.9), vtx(1, -1, -1)])

raw = [64, 48] + enable(17) + enable(18) + enable(10) + disable(8)
for k in range(6):
    raw += [10] + [random.randrange(256) for _ in range(120)]

# The pixel tests and fog (operation 17): every switch, a depth and an
# alpha function, a scissor rectangle, a colour mask and each fog mode,
# over lit and textured triangles in both fillers.
def pix(case, *args): return [17, case] + list(args)
def scissor(x, y, w, h): return pix(4, *sum([[1, 0, v + 40] for v in (x, y, w, h)], []))


def pixel_program(start, between):
    prog = [48, 36] + start + enable(17) + persp + clear_depth + texture
    for bit in (26, 27, 28):
        prog += pix(0, 0, bit - 26)
    prog += pix(2, 0, 604 - 599) + pix(3, 0, 606 - 599) + real(0.25) + scissor(4, 3, 30, 24) + pix(5, 0b1011)
    for k, mode in enumerate((700, 701, 702)):
        prog += pix(6, 0, mode - 699) + pix(7) + real(0.5) + real(3) + real(0.5) + pix(8) + real(0.5) + real(0.7) + real(0.9) + real(1)
        prog += prim(1, [col(1, 0.5, 0), tex(0, 0), vtx(-2, -1, -1 - k), col(0, 1, 0), tex(1, 0), vtx(0, 2, 0.9),
                         col(0, 0, 1), tex(1, 1), vtx(2, -1, -1 - k)])
        prog += disable(17) if k == 0 else enable(18)
        prog += between
    return prog + pix(1, 0, 0) + pix(2, 0, 0) + prim(2, [vtx(-1, -1, 0.5), vtx(-1, 1, 0.5), vtx(1, 1, 0.5), vtx(1, -1, 0.5)])


tests = pixel_program([], [])

out = os.path.join(os.path.dirname(__file__), '..', 'fuzz', 'corpus', 'tarq')
for name, data in {'precision_floor': floor, 'precision_lit_triangles': lit, 'precision_raw_polygons': raw,
                   'pixel_tests_fog': tests}.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(bytes(data))


# The threads: call sequences that queue each kind of item (polygons, the
# centre-sampling polygons, clears, polygons lit per pixel), change the
# thread count inside a frame, and share rows out with tq_parallel_rows.
def threads(n): return [0xf0, 0, {1: 0, 2: 1, 3: 2, 4: 3, 5: 6, 8: 7, 0: 8}[n]]
def finish(): return [0xf0, 2]
def readback(): return [0xf0, 3]
def bands(k): return [0xf0, 7, k]  # 0: one row, 1: 2 rows or 64 pixels, 2: default
def rows(first, last, grain, nest): return [0xf0, 4, 0, first + 8, 0, last + 8, 0, grain + 2, 1, 0 if nest else 1]
def xor_rows(grain): return [0xf0, 6, 0, grain, 0x9e, 0x37, 0x79, 0xb9]
def clear(bit): return [0, 3, 0, 0, bit - 299]


def cw_quads(k, depth):  # clockwise on the screen, so drawn (quads() is culled)
    return prim(2, [col(1, 0.25 * k, 0.5), tex(0, 1.5), vtx(-2 + k * 0.5, 1, depth), tex(1.5, 1.5), vtx(1.5, 1 + 0.25 * k, depth),
                    tex(1.5, 0), vtx(1.5, -1.5, depth), tex(0, 0), vtx(-2 + k * 0.5, -1.5, depth)])


def quads(k, depth):
    return prim(2, [col(1, 0.25 * k, 0.5), tex(0, 0), vtx(-2 + k * 0.5, -1.5, depth), tex(1, 0), vtx(1.5, -1.5, depth),
                    tex(1, 1), vtx(1.5, 1 + 0.25 * k, depth), tex(0, 1), vtx(-2 + k * 0.5, 1, depth)])


def tris(k):
    return prim(1, [nrm(0, 0, 1), col(1, 0.5, 0), vtx(-2, -1, -1 - k), col(0, 1, 0), vtx(0, 2, 0.9),
                    col(0, 0, 1), vtx(2, -1, -1 - k)])


light0 = [1, 9] + real(0) + real(0) + real(1) + real(0) + [0, 1, 0, 1, 1]


def lit_tris(k):  # wholly in front of the eye: drawn without the clipper too
    return prim(1, [nrm(0, 0.5, 1), col(1, 0.5, 0), vtx(-2, -1, -1.5 - 0.25 * k), nrm(0.5, 0, 1), col(0, 1, 0),
                    vtx(0, 1.5, -1.5), nrm(-0.5, 0, 1), col(0, 0, 1), vtx(2, -1, -1.5 - 0.25 * k)])

polys = [64, 48] + bands(0) + threads(3) + persp + texture + clear_depth
for k in range(4):
    polys += cw_quads(k, -1 - k * 0.5)
polys += readback() + clear(300) + clear(301) + [10] + [random.randrange(256) for _ in range(120)] + finish()

precise = [60, 40] + bands(0) + threads(4) + caps + persp + clear_depth
for k in range(3):
    precise += cw_quads(k, -0.5 - k) + tris(k)
precise += [10] + [random.randrange(256) for _ in range(120)] + readback()

clears = [80, 60] + bands(1) + threads(2) + persp + enable(10)
for k in range(3):
    clears += clear(300) + cw_quads(k, -1) + clear(301) + tris(k)
clears += finish() + clear(300) + readback()

phong = [48, 48] + bands(0) + threads(3) + persp + enable(1) + enable(2) + enable(14) + clear_depth
for k in range(3):
    phong += lit_tris(k) + light0 + lit_tris(k) + enable(11) + lit_tris(k) + disable(11)
phong += lit_tris(0) + disable(1) + tris(0) + readback()

# Thread counts changed between and inside frames, with items queued.
changes = [64, 64] + bands(0) + persp + clear_depth
for n in (2, 1, 3, 8, 0, 5):
    changes += cw_quads(1, -1) + threads(n) + tris(1) + clear(300) + cw_quads(2, -2)
changes += texture + cw_quads(0, -1) + [5, 1, 0, 1, 1, 1] + readback()  # deleting the bound texture flushes

program_rows = [32, 32] + threads(4) + rows(0, 200, 1, False) + rows(-8, 240, 7, True) + rows(5, 5, 1, False)
program_rows += rows(100, 3, 1, False) + rows(0, 247, 0, True) + persp + cw_quads(0, -1) + xor_rows(1) + cw_quads(1, -2)
program_rows += xor_rows(0) + threads(1) + rows(0, 100, 1, True) + readback()

for name, data in {'threads_polygons': polys, 'threads_precise': precise, 'threads_clears': clears,
                   'threads_phong': phong, 'threads_count_changes': changes, 'threads_program_rows': program_rows}.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(bytes(data))

# The pixel tests and fog program above on three threads in bands of one
# row, read back after each fog mode: the queued polygons must draw with
# the settings they were set up under.
with open(os.path.join(out, 'threads_pixel_tests_fog'), 'wb') as f:
    f.write(bytes(pixel_program(bands(0) + threads(3), readback())))

# The texture stage on queued polygons: byte formats uploaded, filters,
# wraps, a border colour, a sub-image, the texture functions and the unpack
# alignment, between textured quads (textures' seventh selector).
def stage(*args): return [5, 6] + list(args)


def image_format(fmt): return stage(fmt, 0, 0, 0, 7, 0, 0, 7, 0x5a, 1)  # 4 x 4 texels
def tex_parameter(pname, value): return stage(0, 3, 0, pname - 799, value)  # values: 1 linear, 3 edge, 4 clamp


sampled = [48, 48] + bands(0) + threads(3) + persp + disable(8) + [5, 0, 0, 1, 1] + [5, 2, 0, 0, 0, 1]
sampled += image_format(0) + enable(6) + cw_quads(0, -1) + tex_parameter(801, 1) + tex_parameter(800, 1)
sampled += tex_parameter(802, 4) + tex_parameter(803, 3) + stage(0, 4) + real(0.25) + real(0.5) + real(1) + real(1)
sampled += cw_quads(1, -1.5) + stage(0, 1, 1, 0, 3, 1, 0, 3, 1, 0, 3, 1, 0, 3, 0x33) + cw_quads(2, -2)
sampled += stage(0, 5, 0, 3) + stage(0, 2, 0, 1, 0, 5) + image_format(4) + cw_quads(3, -2.5) + readback()
with open(os.path.join(out, 'threads_texture_stage'), 'wb') as f:
    f.write(bytes(sampled))

# Untextured quads queued, then the bound texture's image replaced and the
# texture deleted: neither call needs to draw the queue.
unsampled = [64, 48] + bands(0) + threads(3) + persp + clear_depth + [5, 0, 0, 1, 1] + [5, 2, 0, 0, 0, 1]
unsampled += quads(0, -1) + quads(1, -1.5) + [5, 4, 5, 0, 7, 0, 7, 1, 0x9a, 0x34, 0x56, 0x11, 0, 0, 0, 0]
unsampled += quads(2, -2) + [5, 1, 0, 1, 1, 1] + quads(3, -2.5) + readback()
with open(os.path.join(out, 'threads_texture_calls_unsampled'), 'wb') as f:
    f.write(bytes(unsampled))


# Lines and points (operation 18): widths, sizes, stipple, every mode with
# colours, and segments handed straight to the rasterizer, queued on three
# threads in one-row bands, with the precision capabilities on.
def line_op(case, args): return [18, case] + args
def width(w): return line_op(0, real(w) + [1])
def size(s): return line_op(1, real(s / 64) + [0])  # s / 64, times 64: s even
def stipple(factor, pattern): return line_op(2, [0, factor + 2] + list(pattern.to_bytes(4, 'big')))
def stippled(on): return line_op(3, [1 if on else 0])


def lines(mode, points):  # mode: 0 lines, 1 points, 2 strip, 3 loop
    body = []
    for k, (x, y, z) in enumerate(points):
        body += real(x) + real(y) + real(z + 2) + ([0] + real(0.5 + 0.1 * k) if k % 2 == 0 else [1])
    return line_op(4, [mode, len(points)] + body + [1])


def raw_segment(x0, y0, x1, y1):  # in pixels, near a buffer of 48: extent 48
    def fx(v): return [0, int(v) + 48, 0x80]
    ends = []
    for x, y in ((x0, y0), (x1, y1)):
        ends += fx(x) + fx(y) + sum((fx(0.5) for _ in range(14)), [])
    return line_op(5, ends + [1])


ring = [(1.5 * (k % 3) - 1.5, 0.4 * k - 1.2, -0.5 - 0.25 * k) for k in range(7)]
line_seed = [48, 40] + bands(0) + threads(3) + caps + persp + texture + clear_depth + width(3) + lines(0, ring[:6])
line_seed += stipple(3, 0x1c7f) + stippled(True) + lines(2, ring) + width(1) + lines(3, ring[1:6]) + stippled(False)
line_seed += size(6) + lines(1, ring) + quads(1, -1.5) + raw_segment(2, 3, 40, 30) + raw_segment(10, 45, 12, 1)
line_seed += threads(1) + lines(2, ring[::-1]) + readback()
with open(os.path.join(out, 'threads_lines_points'), 'wb') as f:
    f.write(bytes(line_seed))
