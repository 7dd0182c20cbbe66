# WebAssembly through Debian's emscripten, programs run under node.
# Emscripten's own platform file does the work; the programs it builds are
# single .js files with the WebAssembly embedded and the real file system
# (see tests/exact/CMakeLists.txt), which node runs directly.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
find_program(OMBRIX_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${OMBRIX_NODE})
