# cmake -P script: src/tarq configured on its own, as a packager would.
# With no build type it must say so and build Release, with -Werror unless
# TARQ_WERROR=OFF; pkg-config must give a static tarq's dependencies to
# every link and a shared one's only to static links.
#   -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch> -DPKG_CONFIG=<pkg-config>
#   -DGENERATOR=<generator> -DC_COMPILER=<cc> -DCXX_COMPILER=<c++>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(failures)

function(configure name)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/src/tarq -B ${WORK_DIR}/${name} -G ${GENERATOR}
                          -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring ${name} failed (${rc}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  file(READ ${WORK_DIR}/${name}/CMakeFiles/tarq.dir/flags.make flags)
  set(flags "${flags}" PARENT_SCOPE)
endfunction()

function(pkg_libs name result)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${WORK_DIR}/${name} ${PKG_CONFIG} ${ARGN} tarq
                  RESULT_VARIABLE rc OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config ${ARGN} on ${name} failed (${rc})")
  endif()
  string(REGEX REPLACE "-L[^ ]* *" "" libs "${libs}")
  set(${result} "${libs}" PARENT_SCOPE)
endfunction()

# No build type, defaults otherwise: a static, optimised library, -Werror.
configure(default)
if(NOT out MATCHES "tarq: no CMAKE_BUILD_TYPE given, building Release")
  list(APPEND failures "the default configuration does not say it builds Release")
endif()
file(STRINGS ${WORK_DIR}/default/CMakeCache.txt type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT type STREQUAL "CMAKE_BUILD_TYPE:STRING=Release")
  list(APPEND failures "default build type: '${type}'")
endif()
if(NOT flags MATCHES "CXX_FLAGS = [^\n]*-O[23]" OR NOT flags MATCHES "-Werror")
  list(APPEND failures "default flags lack optimisation or -Werror")
endif()
pkg_libs(default libs --libs)
if(NOT libs STREQUAL "-ltarq -lstdc++ -lm -pthread")
  list(APPEND failures "static tarq.pc Libs: '${libs}'")
endif()

# A chosen build type stays; TARQ_WERROR=OFF; the shared library.
configure(shared -DCMAKE_BUILD_TYPE=Debug -DTARQ_WERROR=OFF -DBUILD_SHARED_LIBS=ON)
if(out MATCHES "building Release")
  list(APPEND failures "a Debug configuration says it builds Release")
endif()
if(flags MATCHES "-Werror" OR flags MATCHES "CXX_FLAGS = [^\n]*-O[23]")
  list(APPEND failures "TARQ_WERROR=OFF Debug flags still have -Werror or optimisation")
endif()
pkg_libs(shared libs --libs)
if(NOT libs STREQUAL "-ltarq")
  list(APPEND failures "shared tarq.pc Libs: '${libs}'")
endif()
pkg_libs(shared libs --libs --static)
if(NOT libs STREQUAL "-ltarq -lstdc++ -lm -pthread")
  list(APPEND failures "shared tarq.pc Libs with Libs.private: '${libs}'")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "src/tarq on its own:\n  ${text}")
endif()
message(STATUS "src/tarq on its own: Release by default, -Werror switchable, pkg-config Libs right")
