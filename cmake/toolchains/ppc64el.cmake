# Little-endian 64-bit POWER Linux (POWER8 and later) through Debian's powerpc64le-linux-gnu cross compiler,
# run under qemu-ppc64le.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(OMBRIX_CROSS_TRIPLE powerpc64le-linux-gnu)
set(OMBRIX_QEMU_ARCH ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
