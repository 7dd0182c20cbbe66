# 32-bit ARM Linux with the hard-float ABI (Debian's armhf: ARMv7-A, VFPv3-D16, Thumb-2) through Debian's
# arm-linux-gnueabihf cross compiler, run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(OMBRIX_CROSS_TRIPLE arm-linux-gnueabihf)
set(OMBRIX_QEMU_ARCH arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
