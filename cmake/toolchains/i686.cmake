# 32-bit x86 Linux through Debian's i686-linux-gnu cross compiler, run under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(OMBRIX_CROSS_TRIPLE i686-linux-gnu)
set(OMBRIX_QEMU_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
