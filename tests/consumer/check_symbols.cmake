cmake_minimum_required(VERSION 3.25)
# cmake -P script: the names a tarq library defines for the linker.
#   -DLIB=<libtarq.a or libtarq.so>  -DNM=<nm>  -DHEADER_DIR=<include/tarq>
# The documented names are those the headers declare with TQ_API. An archive
# may define those and C++ names inside namespace tq (which cannot clash with
# a user's), and weak copies of the standard library's inline functions that
# unoptimised builds emit (any program using them has the same copies); a
# shared library must export exactly the documented names.
foreach(var LIB NM HEADER_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(GLOB HEADERS ${HEADER_DIR}/*.h)
set(documented)
foreach(header ${HEADERS})
  file(STRINGS ${header} lines REGEX "^TQ_API ")
  foreach(line ${lines})
    if(line MATCHES "([A-Za-z_][A-Za-z_0-9]*) *(\\(|;)")
      list(APPEND documented ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
list(LENGTH documented count)
if(count LESS 50)
  message(FATAL_ERROR "found only ${count} TQ_API names in ${HEADERS}")
endif()

if(LIB MATCHES "\\.a$")
  set(shared FALSE)
  set(nm_args --no-sort --defined-only --extern-only)
else()
  set(shared TRUE)
  set(nm_args --no-sort --dynamic --defined-only)
endif()

# Plain and demangled listings come in the same order: the first decides,
# the second names the symbol in the message.
foreach(kind plain demangled)
  set(extra)
  if(kind STREQUAL demangled)
    set(extra --demangle)
  endif()
  execute_process(COMMAND ${NM} ${nm_args} ${extra} ${LIB} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIB}: ${err}")
  endif()
  string(REPLACE ";" "\\;" out "${out}")
  string(REGEX REPLACE "\n+" ";" ${kind} "${out}")
endforeach()

set(bad)
set(seen)
set(index 0)
foreach(line IN LISTS plain)
  list(GET demangled ${index} pretty)
  math(EXPR index "${index} + 1")
  # "address type name"; archive member headers and blank lines have none
  if(NOT line MATCHES "^[0-9a-f]* +([A-Za-z]) +([^ ].*)$")
    continue()
  endif()
  set(type ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  # AddressSanitizer's one-definition-rule indicator of a global stands
  # with the global's own name.
  if(name MATCHES "^__odr_asan\\.(.+)$")
    set(name ${CMAKE_MATCH_1})
    if(name IN_LIST documented)
      continue()
    endif()
  endif()
  string(REGEX REPLACE "^[0-9a-f]* +[A-Za-z] +" "" pretty "${pretty}")
  if(name IN_LIST documented)
    list(APPEND seen ${name})
  elseif(NOT shared AND name MATCHES "^_Z(T[VIS]|GV|TH|TW)?Z?N[rVK]*2tq")
    # namespace tq, its classes' tables and its functions' statics
  elseif(NOT shared AND type MATCHES "^[WV]$" AND name MATCHES "^(DW\\.ref\\.)?(_Z(T[VIS]|GV)?N?[rVK]*(S[tabsiod]|9__gnu_cxx)|_Znw[jm]Pv$|_ZdlPvS_$|__gxx_personality_v0$)")
    # a weak copy of a standard inline function (std::, its abbreviations
    # such as Sa for std::allocator, __gnu_cxx::, placement new and delete,
    # emitted by unoptimised builds) or type information, or an exception
    # table's reference to one or to the personality routine
  else()
    list(APPEND bad "${pretty}")
  endif()
endforeach()

if(bad)
  list(JOIN bad "\n  " names)
  message(FATAL_ERROR "${LIB} defines names outside tq_ and the documented ones:\n  ${names}")
endif()
if(shared)
  list(REMOVE_ITEM documented ${seen})
  if(documented)
    list(JOIN documented " " names)
    message(FATAL_ERROR "${LIB} does not export these documented names: ${names}")
  endif()
endif()
list(REMOVE_DUPLICATES seen)
list(LENGTH seen count)
message(STATUS "${LIB}: ${count} documented names, nothing else")
