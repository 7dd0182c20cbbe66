# Shared by the cross toolchains: headers, libraries and packages from the
# cross compiler's own tree /usr/OMBRIX_CROSS_TRIPLE (as Debian installs it),
# programs from the host, and programs linked statically, so that they need
# no target libraries at run time.
set(CMAKE_FIND_ROOT_PATH /usr/${OMBRIX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
