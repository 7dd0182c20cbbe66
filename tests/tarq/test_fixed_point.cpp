// 16.16 constants, the fixed-point product and the table-driven sine and
// cosine.
#include <climits>
#include <cstdint>

#include <gtest/gtest.h>

#include <tarq/fixed_point.h>

namespace {

struct TrigCase {
    fixed angle;
    fixed sin, cos;
};

const TrigCase trig_cases[] = {
    {0, 0, 65536},
    {102944, 65535, 0},  // pi/2
    {-102944, -65535, 0},
    {205887, 0, -65535},    // pi
    {411774, 0, 65536},     // 2 pi
    {823548, 0, 65536},     // 4 pi
    {51472, 46340, 46340},  // pi/4
    {65536, 54491, 36409},  // 1 radian
    {655, 0, 65536},        // +0.01: the step at 0
    {-655, -1608, 65516},   // -0.01: the step below, away from zero
    {-411774, 0, 65536},
};

TEST(FixedTrig, Values) {
    for (const TrigCase &c : trig_cases) {
        EXPECT_EQ(fixed_sin(c.angle), c.sin) << "sin " << c.angle;
        EXPECT_EQ(fixed_cos(c.angle), c.cos) << "cos " << c.angle;
    }
}

// An angle in the middle of table step `step` (of 256 per turn), any sign.
fixed mid_step(std::int64_t step) { return static_cast<fixed>(((step * 256 + 128) * 411774) / 65536); }

struct StepCase {
    int step;
    fixed sin, cos;
};

// Table entries: truncated products of single-precision step angles.
const StepCase step_cases[] = {
    {0, 0, 65536},
    {1, 1608, 65516},
    {32, 46340, 46340},
    {64, 65535, 0},
    {128, 0, -65535},
    {192, -65535, 0},
    {255, -1608, 65516},
};

TEST(FixedTrig, TableEntriesAndTheirReflections) {
    for (const StepCase &c : step_cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step);
        EXPECT_EQ(fixed_sin(mid_step(c.step)), c.sin);
        EXPECT_EQ(fixed_cos(mid_step(c.step)), c.cos);
        // A whole turn later it is the same step.
        EXPECT_EQ(fixed_sin(mid_step(c.step + 256)), c.sin);
        EXPECT_EQ(fixed_cos(mid_step(c.step + 256)), c.cos);
        // Half a step below -step lies in step -step, read from the entry
        // `step` reflected: odd sine, even cosine.
        if (c.step > 0) {
            EXPECT_EQ(fixed_sin(mid_step(-c.step)), -c.sin);
            EXPECT_EQ(fixed_cos(mid_step(-c.step)), c.cos);
        }
    }
}

TEST(FixedTrig, ExtremeAnglesStayInRange) {
    for (fixed a : {INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX - 411774, -1, 1}) {
        const fixed s = fixed_sin(a), c = fixed_cos(a);
        EXPECT_GE(s, -65536) << a;
        EXPECT_LE(s, 65536) << a;
        EXPECT_GE(c, -65536) << a;
        EXPECT_LE(c, 65536) << a;
    }
}

TEST(FixedPoint, ConstantsAndProduct) {
    EXPECT_EQ(fixed_one, 65536);
    EXPECT_EQ(fixed_half, 32768);
    EXPECT_EQ(fixed_tenth, 6553);

    const struct {
        fixed a, b, product;
    } cases[] = {
        {65536, 65536, 65536},
        {0x10000, 0xff0000, 0xff0000},
        {0x8000, 0xff0000, 0x7f8000},
        {-65536, 32768, -32768},
        {-1, 65536, -256},              // arithmetic shift: -1 >> 8 is -1
        {255, 65536, 0},                // the low 8 bits are dropped
        {INT_MAX, INT_MAX, -16777215},  // (2^23 - 1)^2 = 2^46 - 2^24 + 1 wraps
        {INT_MIN, INT_MIN, 0},          // (-2^23)^2 = 2^46 wraps to 0
    };
    for (const auto &c : cases) EXPECT_EQ(fixed_mul(c.a, c.b), c.product) << c.a << " * " << c.b;
}

}  // namespace
