# The GL programs' pictures drawn by tarq::gl: program, width, height, the
# 64-bit FNV-1a hash of the picture (tests/gl/compare_ppm.cpp). The host
# tests compare each with Mesa's as well (tests/gl); the cross runs check
# the hashes alone (tests/exact).
set(gl_cases
  gears:1280:720:a83ce467a6c3af40
  gears:3840:2160:f6b4e2baf988b3a4
  cube:1280:720:d2e9176631a00edf
  cube:3840:2160:9fe8e9524637d4db
  heightfield:1280:720:602c2a8fc14e7214
  heightfield:3840:2160:46af241f1e4f37d4)
