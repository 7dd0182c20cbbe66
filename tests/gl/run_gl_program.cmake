# cmake -P script: one GL program drawn by tarq::gl and by OSMesa at one
# size; the pictures must agree (coverage IoU >= 0.99, mean colour
# difference <= 2 levels) and tarq's must have the pinned hash.
#   -DTARQ= -DMESA= -DCOMPARE= -DWIDTH= -DHEIGHT= -DHASH= -DOUT_DIR=
file(MAKE_DIRECTORY ${OUT_DIR})
foreach(who TARQ MESA)
  execute_process(COMMAND ${${who}} ${WIDTH} ${HEIGHT} ${OUT_DIR}/${who}.ppm RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${${who}} failed: ${rc}")
  endif()
endforeach()
execute_process(COMMAND ${COMPARE} ${OUT_DIR}/TARQ.ppm ${OUT_DIR}/MESA.ppm 0.99 2 ${HASH} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the pictures disagree (${rc})")
endif()
