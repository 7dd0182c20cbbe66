# Shared part of the Linux cross toolchains: Debian's cross compiler for
# OMBRIX_CROSS_TRIPLE, programs linked statically, and qemu-user running
# them for CTest (qemu-ARCH-static from qemu-user-static, or qemu-ARCH from
# qemu-user). Included by the per-target files beside it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${OMBRIX_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${OMBRIX_CROSS_TRIPLE}-g++)
include(${CMAKE_CURRENT_LIST_DIR}/cross-sysroot.cmake)
find_program(OMBRIX_QEMU NAMES qemu-${OMBRIX_QEMU_ARCH}-static qemu-${OMBRIX_QEMU_ARCH} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${OMBRIX_QEMU})
