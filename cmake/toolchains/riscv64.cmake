# 64-bit RISC-V Linux (rv64gc) through Debian's riscv64-linux-gnu cross compiler, run under qemu-riscv64.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(OMBRIX_CROSS_TRIPLE riscv64-linux-gnu)
set(OMBRIX_QEMU_ARCH riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
