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

# The pixel tests and fog (operation 15): every switch, a depth and an
# alpha function, a scissor rectangle, a colour mask and each fog mode,
# over lit and textured triangles in both fillers.
def pix(case, *args): return [15, case] + list(args)
def scissor(x, y, w, h): return pix(4, *sum([[1, 0, v + 40] for v in (x, y, w, h)], []))


tests = [48, 36] + enable(17) + persp + clear_depth + texture
for bit in (26, 27, 28):
    tests += pix(0, 0, bit - 26)
tests += pix(2, 0, 604 - 599) + pix(3, 0, 606 - 599) + real(0.25) + scissor(4, 3, 30, 24) + pix(5, 0b1011)
for k, mode in enumerate((700, 701, 702)):
    tests += pix(6, 0, mode - 699) + pix(7) + real(0.5) + real(3) + real(0.5) + pix(8) + real(0.5) + real(0.7) + real(0.9) + real(1)
    tests += prim(1, [col(1, 0.5, 0), tex(0, 0), vtx(-2, -1, -1 - k), col(0, 1, 0), tex(1, 0), vtx(0, 2, 0.9),
                      col(0, 0, 1), tex(1, 1), vtx(2, -1, -1 - k)])
    tests += disable(17) if k == 0 else enable(18)
tests += pix(1, 0, 0) + pix(2, 0, 0) + prim(2, [vtx(-1, -1, 0.5), vtx(-1, 1, 0.5), vtx(1, 1, 0.5), vtx(1, -1, 0.5)])

out = os.path.join(os.path.dirname(__file__), '..', 'fuzz', 'corpus', 'tarq')
for name, data in {'precision_floor': floor, 'precision_lit_triangles': lit, 'precision_raw_polygons': raw,
                   'pixel_tests_fog': tests}.items():
    with open(os.path.join(out, name), 'wb') as f:
        f.write(bytes(data))
