# 64-bit ARM Linux through Debian's aarch64-linux-gnu cross compiler, run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(OMBRIX_CROSS_TRIPLE aarch64-linux-gnu)
set(OMBRIX_QEMU_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
