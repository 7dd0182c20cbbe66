# cmake -P script: one GL program drawn by tarq::gl and by OSMesa at one
# size; the pictures must agree (coverage IoU >= 0.99, mean colour
# difference <= 2 levels) and tarq's must have the pinned hash. Without
# MESA (the cross runs) tarq's picture is only checked for its hash. TARQ
# may be a list: an emulator, then the program.
#   -DTARQ= [-DMESA=] -DCOMPARE= -DWIDTH= -DHEIGHT= -DHASH= -DOUT_DIR=
file(MAKE_DIRECTORY ${OUT_DIR})
set(who_draws TARQ)
if(DEFINED MESA)
  list(APPEND who_draws MESA)
else()
  file(REMOVE ${OUT_DIR}/MESA.ppm)
endif()
foreach(who ${who_draws})
  execute_process(COMMAND ${${who}} ${WIDTH} ${HEIGHT} ${OUT_DIR}/${who}.ppm RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${${who}} failed: ${rc}")
  endif()
endforeach()
set(other ${OUT_DIR}/MESA.ppm)
if(NOT DEFINED MESA)
  set(other ${OUT_DIR}/TARQ.ppm)
endif()
execute_process(COMMAND ${COMPARE} ${OUT_DIR}/TARQ.ppm ${other} 0.99 2 ${HASH} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the pictures disagree (${rc})")
endif()
