// The choice of the lane width, made once when the library is loaded. This
// unit is compiled for the baseline instruction set, as it runs before
// anything knows whether the CPU has AVX2.
#include "lanes_wide.h"

namespace tq::raster {

#if TQ_HAVE_WIDE_LANES

bool cpu_has_avx2() {
    // The features are read by a constructor of the compiler's runtime,
    // which may not have run yet when this one does.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool wide_lanes = cpu_has_avx2();

#endif

}  // namespace tq::raster
