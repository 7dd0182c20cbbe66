# cmake -P script behind the tarq_*_consumer tests; see CMakeLists.txt.
cmake_minimum_required(VERSION 3.25)
foreach(var WAY BUILD_DIR SOURCE_DIR WORK_DIR CONSUMER_DIR GENERATOR C_COMPILER CXX_COMPILER PKG_CONFIG GIT NM READELF)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " cmd "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${cmd}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(examples_dir ${SOURCE_DIR}/examples)
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# A consumer sees nothing of the demo's dependencies: they cannot be found.
# Linking this build's archive takes this build's flags (an instrumented
# archive needs its sanitizer runtimes); the other ways compile the library
# afresh as a plain optimised build.
set(consumer_args -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
if(WAY STREQUAL "install")
  list(APPEND consumer_args "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
       "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
endif()
foreach(package PkgConfig PNG GTest benchmark SDL)
  list(APPEND consumer_args -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON)
endforeach()

# Configures and builds a consumer project, checks that no include path of
# its compile lines leads to SDL, libpng or the test libraries, and runs the
# triangle example it built.
function(consumer name source)
  set(build ${WORK_DIR}/${name})
  run(${CMAKE_COMMAND} -S ${source} -B ${build} ${consumer_args} ${ARGN})
  run(${CMAKE_COMMAND} --build ${build})
  file(READ ${build}/compile_commands.json commands)
  if(commands MATCHES "((-I|-isystem )[^ \"]*(SDL|png|gtest|benchmark)[^ \"]*)")
    message(FATAL_ERROR "${name}: a compile line has ${CMAKE_MATCH_1}")
  endif()
  file(GLOB_RECURSE program ${build}/example_triangle)
  run(${CMAKE_COMMAND} -DPROGRAM=${program} -DOUT_DIR=${build}/out -DEXPECTED=${examples_dir}/expected.txt
      -P ${CONSUMER_DIR}/run_example.cmake)
  message(STATUS "${name}: ${run_output}")
endfunction()

if(WAY STREQUAL "install")
  set(config_args)
  if(CONFIG)
    set(config_args --config ${CONFIG})
  endif()
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component tarq ${config_args})
  file(GLOB licence ${prefix}/share/doc/tarq/LICENSE)
  if(NOT licence)
    message(FATAL_ERROR "the package installs no share/doc/tarq/LICENSE")
  endif()

  # find_package(tarq): the examples, and a C99 program that checks the
  # documented records, constants and the package's version.
  consumer(find-package ${examples_dir} -DCMAKE_PREFIX_PATH=${prefix})
  run(${CMAKE_COMMAND} -S ${CONSUMER_DIR}/app -B ${WORK_DIR}/app ${consumer_args}
      -DCMAKE_PREFIX_PATH=${prefix} -DTARQ_EXPECTED_PREFIX=${prefix})
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/app)
  run(${WORK_DIR}/app/tarq_consumer)
  message(STATUS "find_package consumer: ${run_output}")

  # pkg-config, with only the installed tree on its search path.
  file(GLOB_RECURSE pc_files ${prefix}/*/tarq.pc)
  list(LENGTH pc_files pc_count)
  if(NOT pc_count EQUAL 1)
    message(FATAL_ERROR "expected one installed tarq.pc, found: ${pc_files}")
  endif()
  get_filename_component(pc_dir ${pc_files} DIRECTORY)
  set(ENV{PKG_CONFIG_LIBDIR} ${pc_dir})
  unset(ENV{PKG_CONFIG_PATH})
  run(${PKG_CONFIG} --cflags --libs tarq)
  string(STRIP "${run_output}" pc_flags)
  if(pc_flags MATCHES "SDL")
    message(FATAL_ERROR "pkg-config gives ${pc_flags}")
  endif()
  separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
  separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")
  separate_arguments(link_flags UNIX_COMMAND "${LINKER_FLAGS}")
  separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
  # The header and the examples are C89 and C++ as well as C99.
  foreach(standard c89 c99 c++20)
    set(dir ${WORK_DIR}/pkg-config-${standard})
    file(MAKE_DIRECTORY ${dir})
    if(standard MATCHES "^c\\+\\+")
      set(compile ${CXX_COMPILER} ${cxx_flags} -x c++)
    else()
      set(compile ${C_COMPILER} ${c_flags})
    endif()
    run(${compile} -std=${standard} -Wall -Wextra -Wpedantic -Werror ${examples_dir}/triangle.c
        ${pc_flags} ${link_flags} -o ${dir}/example_triangle)
    run(${CMAKE_COMMAND} -DPROGRAM=${dir}/example_triangle -DOUT_DIR=${dir}/out
        -DEXPECTED=${examples_dir}/expected.txt -P ${CONSUMER_DIR}/run_example.cmake)
    message(STATUS "pkg-config consumer, ${standard}: ${run_output}")
  endforeach()

elseif(WAY STREQUAL "subdir")
  consumer(subdir ${CONSUMER_DIR}/subdir -DTARQ_SOURCE_DIR=${SOURCE_DIR}/src/tarq -DEXAMPLES_DIR=${examples_dir})

elseif(WAY STREQUAL "fetch")
  # A git repository of the source tree's tracked files as they are now
  # (uncommitted edits included), fetched through a file:// URL.
  set(repo ${WORK_DIR}/repo)
  run(${GIT} -C ${SOURCE_DIR} ls-files)
  string(REPLACE "\n" ";" files "${run_output}")
  foreach(file IN LISTS files)
    if(file AND EXISTS ${SOURCE_DIR}/${file})
      get_filename_component(dir ${repo}/${file} DIRECTORY)
      file(COPY ${SOURCE_DIR}/${file} DESTINATION ${dir})
    endif()
  endforeach()
  set(git ${GIT} -C ${repo} -c user.name=test -c user.email=test@localhost -c init.defaultBranch=main)
  run(${git} init -q)
  run(${git} add -A)
  run(${git} commit -q -m snapshot)
  consumer(fetch ${CONSUMER_DIR}/fetch -DOMBRIX_GIT_URL=file://${repo} -DEXAMPLES_DIR=${examples_dir})

elseif(WAY STREQUAL "shared")
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/src/tarq -B ${WORK_DIR}/library ${consumer_args} -DBUILD_SHARED_LIBS=ON)
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/library)
  run(${CMAKE_COMMAND} --install ${WORK_DIR}/library --prefix ${prefix})
  file(GLOB_RECURSE libs ${prefix}/libtarq.so.*.*.*)
  list(LENGTH libs lib_count)
  if(NOT lib_count EQUAL 1 OR EXISTS ${prefix}/lib/libtarq.a)
    message(FATAL_ERROR "expected one versioned shared library and no archive, found: ${libs}")
  endif()
  run(${READELF} --dynamic ${libs})
  string(REGEX MATCH "soname: \\[([^]]*)\\]" soname "${run_output}")
  set(soname "${CMAKE_MATCH_1}")
  if(NOT soname MATCHES "^libtarq\\.so\\.[0-9]+\\.[0-9]+$" OR NOT libs MATCHES "/${soname}\\.[0-9]+$")
    message(FATAL_ERROR "${libs} has soname '${soname}'")
  endif()
  run(${CMAKE_COMMAND} -DLIB=${libs} -DNM=${NM} -DHEADER_DIR=${SOURCE_DIR}/src/tarq/include/tarq -P ${CONSUMER_DIR}/check_symbols.cmake)
  message(STATUS "${run_output}")
  consumer(shared ${examples_dir} -DCMAKE_PREFIX_PATH=${prefix})

else()
  message(FATAL_ERROR "unknown WAY ${WAY}")
endif()
