// The 16.16 evaluator's spans eight lanes at a time: compiled with AVX2,
// called only through wide_ramp_spans when the CPU has it.
#include "avx2_lanes.h"

namespace tq::raster {

#if TQ_HAVE_WIDE_LANES

namespace wide {
namespace {

template <unsigned Key>
void ramp_span(const polygon_setup &p, const ramp *at, uint32_t *pixel, fixed *depth, int32_t n) {
    ramp_lanes<Key, avx2_lanes> lanes(at);
    lane_span<Key>(p, lanes, pixel, depth, n);
}

// The table's entry for a loop key: null for per-pixel lighting.
template <unsigned Key>
constexpr wide_ramp_span ramp_entry() {
    if constexpr (Key & key_phong) return nullptr;
    else return &ramp_span<Key>;
}

template <unsigned... Keys>
constexpr std::array<wide_ramp_span, sizeof...(Keys)> ramp_table(std::integer_sequence<unsigned, Keys...>) {
    return {ramp_entry<loop_key(Keys)>()...};
}

}  // namespace
}  // namespace wide

const std::array<wide_ramp_span, fixed_keys> wide_ramp_spans =
    wide::ramp_table(std::make_integer_sequence<unsigned, fixed_keys>{});

#endif

}  // namespace tq::raster
