// The shared 16.16 constants and the table-driven sine and cosine.
#include <tarq/fixed_point.h>

#include <cmath>
#include <cstdint>

#include "numeric.h"

const fixed fixed_one = 65536;
const fixed fixed_half = 32768;
const fixed fixed_tenth = 6553;

namespace {

struct tables {
    std::int32_t sin_lut[256];
    std::int32_t cos_lut[256];
};

// 256 steps of one turn; each step angle is rounded to single precision
// and the scaled sine and cosine truncated, so sin_lut[64] is 65535.
tables build_tables() {
    tables t;
    for (int i = 0; i < 256; ++i) {
        const float angle = static_cast<float>(i * 0.024543692578125);
        t.sin_lut[i] = tq::trunc_i32(std::sin(static_cast<double>(angle)) * 65536);
        t.cos_lut[i] = tq::trunc_i32(std::cos(static_cast<double>(angle)) * 65536);
    }
    return t;
}

// Built on first use, once, whichever thread gets here first (a function
// static is initialised exactly once even when threads race for it).
const tables &lut() {
    static const tables t = build_tables();
    return t;
}

// The signed table step at or below the angle: floor(turns * 256), its
// remainder by 256 keeping the sign of the step (-255..255).
int table_step(fixed angle) {
    const std::int64_t q = static_cast<std::int64_t>(angle) * 65536 / 411774;  // turns, 16.16
    const std::int64_t t = (q * 256) >> 16;
    return static_cast<int>(t % 256);
}

}  // namespace

fixed fixed_mul(fixed a, fixed b) { return tq::mul_fixed(a, b); }

fixed fixed_sin(fixed angle) {
    const int r = table_step(angle);
    const tables &t = lut();
    return r >= 0 ? t.sin_lut[r] : -t.sin_lut[-r];
}

fixed fixed_cos(fixed angle) {
    const int r = table_step(angle);
    const tables &t = lut();
    return r >= 0 ? t.cos_lut[r] : t.cos_lut[-r];
}
