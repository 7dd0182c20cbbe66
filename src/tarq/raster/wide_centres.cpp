// The centre evaluator's spans eight lanes at a time: compiled with AVX2,
// called only through wide_centre_spans when the CPU has it.
#include "avx2_lanes.h"

namespace tq::raster {

#if TQ_HAVE_WIDE_LANES

namespace wide {
namespace {

// The eight-lane operations with a span's last block (its first m < 8
// words) loaded and stored under a lane mask: the same words as
// avx2_lanes' load_first and store_first (the lanes past m loaded as 0,
// their words neither read nor written, as a masked-off lane touches no
// memory), without a branch on m, which follows each span's length.
struct masked_lanes : avx2_lanes {
    static vi first_lanes(int32_t m) { return _mm256_cmpgt_epi32(_mm256_set1_epi32(m), index()); }
    static vi load_first(const void *p, int32_t m) {
        return _mm256_maskload_epi32(static_cast<const int *>(p), first_lanes(m));
    }
    static void store_first(void *p, vi x, int32_t m) { _mm256_maskstore_epi32(static_cast<int *>(p), first_lanes(m), x); }
};

template <unsigned Key>
void centre_span(const polygon_setup &p, const float *a0, const float *st, int32_t i0, uint32_t *pixel, fixed *depth,
                 int32_t n) {
    centre_lanes<Key, masked_lanes> lanes(a0, st, i0);
    lane_span<Key>(p, lanes, pixel, depth, n);
}

// The table's entry for a loop key: null for per-pixel lighting.
template <unsigned Key>
constexpr wide_centre_span centre_entry() {
    if constexpr (Key & key_phong) return nullptr;
    else return &centre_span<Key>;
}

template <unsigned... Keys>
constexpr std::array<wide_centre_span, sizeof...(Keys)> centre_table(std::integer_sequence<unsigned, Keys...>) {
    return {centre_entry<loop_key(Keys)>()...};
}

}  // namespace
}  // namespace wide

const std::array<wide_centre_span, centre_keys> wide_centre_spans =
    wide::centre_table(std::make_integer_sequence<unsigned, centre_keys>{});

#endif

}  // namespace tq::raster
