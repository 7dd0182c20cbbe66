# TARQ_EXACT_FLOAT_OPTIONS: the compile options that make float arithmetic
# what the library's results are defined by: every operation rounded to its
# type at once (FLT_EVAL_METHOD 0) and no fused multiply-add.
#
# Most targets need only -ffp-contract=off. The x87 unit of 32-bit x86 keeps
# intermediate floats in wider registers and rounds them later or not at
# all; there SSE2 scalar maths (-msse2 -mfpmath=sse) is used instead, which
# every x86 processor since 2003 has. A compiler that still evaluates in
# excess precision stops the configuration here; numeric.h would refuse to
# compile anyway.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

# TARQ_FP_CONTRACT_OFF tells numeric.h that contraction is off: neither GCC
# nor clang gives a way to see it from the source.
set(TARQ_EXACT_FLOAT_OPTIONS -ffp-contract=off -DTARQ_FP_CONTRACT_OFF)
set(_tarq_flt_eval_test "#include <cfloat>
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error excess precision
#endif
int main() { return 0; }")
cmake_push_check_state(RESET)
check_cxx_source_compiles("${_tarq_flt_eval_test}" TARQ_FLOAT_EVAL_EXACT)
if(NOT TARQ_FLOAT_EVAL_EXACT)
  set(CMAKE_REQUIRED_FLAGS "-msse2 -mfpmath=sse")
  check_cxx_source_compiles("${_tarq_flt_eval_test}" TARQ_FLOAT_EVAL_EXACT_SSE2)
  if(NOT TARQ_FLOAT_EVAL_EXACT_SSE2)
    message(FATAL_ERROR "tarq: this compiler evaluates float arithmetic in excess precision "
                        "(FLT_EVAL_METHOD is not 0), even with -msse2 -mfpmath=sse; the library's "
                        "results would depend on it. Use a compiler or target with IEEE single-precision "
                        "arithmetic.")
  endif()
  list(APPEND TARQ_EXACT_FLOAT_OPTIONS -msse2 -mfpmath=sse)
endif()
cmake_pop_check_state()
unset(_tarq_flt_eval_test)
