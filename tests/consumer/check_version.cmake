# cmake -P script: tarq.h's TQ_VERSION_* macros against the library's CMake
# version, and the CHANGELOG's first version heading against both.
#   -DVERSION=<x.y.z> -DHEADER=<tarq.h> -DCHANGELOG=<CHANGELOG.md>
cmake_minimum_required(VERSION 3.25)
if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "not a version: '${VERSION}'")
endif()
set(want_MAJOR ${CMAKE_MATCH_1})
set(want_MINOR ${CMAKE_MATCH_2})
set(want_PATCH ${CMAKE_MATCH_3})
set(want_STRING "\"${VERSION}\"")

file(READ ${HEADER} header)
set(failures)
foreach(part MAJOR MINOR PATCH STRING)
  if(NOT header MATCHES "#define TQ_VERSION_${part} +([^ \n]+)")
    list(APPEND failures "TQ_VERSION_${part} is not defined")
  elseif(NOT CMAKE_MATCH_1 STREQUAL want_${part})
    list(APPEND failures "TQ_VERSION_${part} is ${CMAKE_MATCH_1}, the project's version gives ${want_${part}}")
  endif()
endforeach()

file(STRINGS ${CHANGELOG} headings REGEX "^## ")
list(GET headings 0 latest)
if(NOT latest MATCHES "^## \\[?${VERSION}\\]?( |$)")
  list(APPEND failures "the CHANGELOG's latest entry is '${latest}', not ${VERSION}")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "version mismatch:\n  ${text}")
endif()
message(STATUS "tarq ${VERSION}: header, project and CHANGELOG agree")
