# cmake -P script: the whole project installed into a scratch prefix, then
# moved, and the installed ombrix and ombrix-snapshot started from an empty
# folder. They must read the installed title picture, and report it when
# the installed copy is gone.
#   -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch folder> [-DCONFIG=<config>]
cmake_minimum_required(VERSION 3.25)
foreach(var BUILD_DIR WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/empty)
set(config_args)
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix ${config_args}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc})")
endif()
file(RENAME ${WORK_DIR}/prefix ${WORK_DIR}/moved)
set(root ${WORK_DIR}/moved)

set(missing)
foreach(file bin/ombrix bin/ombrix-snapshot share/ombrix/title.ppm share/man/man1/ombrix.1
             share/man/man1/ombrix-snapshot.1 share/doc/tarq/LICENSE include/tarq/tarq.h)
  if(NOT EXISTS ${root}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()

# SDL's dummy driver: with a title the program runs until it is stopped,
# without one it ends at once with the loader's message.
function(start_ombrix seconds)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy ${root}/bin/ombrix
                  WORKING_DIRECTORY ${WORK_DIR}/empty TIMEOUT ${seconds}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc "${rc}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()
start_ombrix(3)
if(rc MATCHES "^[0-9]+$" OR NOT err STREQUAL "")
  message(FATAL_ERROR "installed ombrix ended (${rc}) instead of running: '${err}'")
endif()
function(start_snapshot)
  execute_process(COMMAND ${root}/bin/ombrix-snapshot -q -s 64x48 -o ${WORK_DIR}/title-frame.png
                  WORKING_DIRECTORY ${WORK_DIR}/empty TIMEOUT 60
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc "${rc}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()
start_snapshot()
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK_DIR}/title-frame.png)
  message(FATAL_ERROR "installed ombrix-snapshot did not draw the title frame (${rc}): '${err}'")
endif()

file(REMOVE ${root}/share/ombrix/title.ppm)
set(loader "failed to open title.ppm: No such file or directory\n")
set(hint "cannot read title.ppm in ${WORK_DIR}/empty; run from the directory that holds the demo's title picture\n")
start_ombrix(30)
if(NOT rc EQUAL 1 OR NOT err STREQUAL "${loader}ombrix: ${hint}")
  message(FATAL_ERROR "installed ombrix without a title: status ${rc}, stderr '${err}'")
endif()
start_snapshot()
if(NOT rc EQUAL 1 OR NOT err STREQUAL "${loader}ombrix-snapshot: ${hint}")
  message(FATAL_ERROR "installed ombrix-snapshot without a title: status ${rc}, stderr '${err}'")
endif()
message(STATUS "the installed ombrix and ombrix-snapshot read their title picture from anywhere")
