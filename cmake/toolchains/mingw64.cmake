# 64-bit Windows through Debian's MinGW-w64 cross compiler, run under wine.
#
# The compiler is the posix thread model variant (x86_64-w64-mingw32-g++-posix):
# the default win32 one has no std::thread or std::mutex in its C++ library,
# which the library's worker threads need (src/tarq/cmake/std_threads.cmake
# stops the configuration with that message). Programs and DLLs carry the C++
# runtime and winpthreads statically, so that they need no DLL beside them but
# tarq's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(OMBRIX_CROSS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OMBRIX_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OMBRIX_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${OMBRIX_CROSS_TRIPLE}-windres)
include(${CMAKE_CURRENT_LIST_DIR}/cross-sysroot.cmake)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
# wine runs console programs without a display; the caller sets WINEPREFIX
# and WINEDEBUG=-all and keeps one wineserver alive (tools/cross.sh).
find_program(OMBRIX_WINE NAMES wine wine64 wine-stable REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${OMBRIX_WINE})
