# big-endian 64-bit IBM Z Linux through Debian's s390x-linux-gnu cross compiler, run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(OMBRIX_CROSS_TRIPLE s390x-linux-gnu)
set(OMBRIX_QEMU_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
