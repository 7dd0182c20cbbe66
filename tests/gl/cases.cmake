# The GL programs' pictures drawn by tarq::gl: program, width, height, the
# 64-bit FNV-1a hash of the picture (tests/gl/compare_ppm.cpp). The host
# tests compare each with Mesa's as well (tests/gl); the cross runs check
# the hashes alone (tests/exact).
set(gl_cases
  gears:1280:720:a83ce467a6c3af40
  gears:3840:2160:f6b4e2baf988b3a4
  cube:1280:720:3fd1e2cd1282de86
  cube:3840:2160:d457fcce9b404e82
  heightfield:1280:720:87a49743e7e859b9
  heightfield:3840:2160:e83d86ef4e0de31c)
