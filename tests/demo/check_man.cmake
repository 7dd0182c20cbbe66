# cmake -P script: a program's man page against its usage text. Every
# option the usage lists (-x and --long forms, from the lines that start
# with an option) must appear in the page, and every exit status of its
# "Exit status:" paragraph in the page's EXIT STATUS section.
#   -DPROGRAM=<program, run with --help> -DPAGE=<page.1> -DWORK_DIR=<folder>
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${PROGRAM} --help WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 20
                RESULT_VARIABLE rc OUTPUT_VARIABLE usage ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT usage MATCHES "Usage:")
  message(FATAL_ERROR "${PROGRAM} --help: status ${rc}, no usage text: '${usage}${err}'")
endif()

# The page as text: roff's \- is a dash; font changes and quotes go.
file(READ ${PAGE} page)
string(REPLACE "\\-" "-" page "${page}")
string(REGEX REPLACE "\\\\f[BIRP]" "" page "${page}")
string(REPLACE "\"" "" page "${page}")
if(NOT page MATCHES "\n\\.SH EXIT STATUS\n(.*)")
  message(FATAL_ERROR "${PAGE} has no EXIT STATUS section")
endif()
set(status_section "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\\.SH .*" "" status_section "${status_section}")

set(failures)
# Options: each line of the usage that starts (after spaces) with a dash.
string(REGEX MATCHALL "\n +-[^\n]*" option_lines "${usage}")
set(options)
foreach(line IN LISTS option_lines)
  string(REGEX REPLACE "^\n +" "" line "${line}")
  string(REGEX REPLACE "  .*" "" line "${line}")  # the description after two spaces
  string(REGEX MATCHALL "--?[A-Za-z0-9][A-Za-z0-9-]*" found "${line}")
  list(APPEND options ${found})
endforeach()
if(NOT options)
  message(FATAL_ERROR "no options found in the usage of ${PROGRAM}")
endif()
foreach(option IN LISTS options)
  string(REGEX REPLACE "([-])" "\\\\\\1" pattern "${option}")
  if(NOT page MATCHES "(^|[^A-Za-z0-9-])${pattern}([^A-Za-z0-9-]|$)")
    list(APPEND failures "option ${option} is not in the page")
  endif()
endforeach()

# Exit statuses: the numbers that open a clause of the usage's paragraph.
if(NOT usage MATCHES "Exit status:([^\n]*(\n[^\n]+)*)")
  message(FATAL_ERROR "no 'Exit status:' paragraph in the usage of ${PROGRAM}")
endif()
string(REGEX MATCHALL "(^|[ ,;:])[0-9]+ (when|on|after|if|for)" clauses "${CMAKE_MATCH_1}")
set(statuses)
foreach(clause IN LISTS clauses)
  string(REGEX MATCH "[0-9]+" status "${clause}")
  list(APPEND statuses ${status})
endforeach()
if(NOT statuses)
  message(FATAL_ERROR "no exit status found in the usage of ${PROGRAM}")
endif()
foreach(status IN LISTS statuses)
  if(NOT status_section MATCHES "(^|[^0-9])${status}([^0-9]|$)")
    list(APPEND failures "exit status ${status} is not in the page's EXIT STATUS section")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${PAGE} against ${PROGRAM} --help:\n  ${text}")
endif()
list(JOIN options " " text)
message(STATUS "${PAGE}: every option (${text}) and exit status (${statuses}) of the usage")
