# 64-bit ARM Linux through clang (--target=aarch64-linux-gnu), which uses the headers, C++ library and
# binutils of Debian's aarch64-linux-gnu gcc cross compiler; run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(OMBRIX_CROSS_TRIPLE aarch64-linux-gnu)
set(OMBRIX_QEMU_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${OMBRIX_CROSS_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${OMBRIX_CROSS_TRIPLE})
