// tarq against Mesa's llvmpipe on scenes that the precision capabilities
// are for (a floor half behind the camera, the camera inside a box,
// polygons crossing the near plane at many angles, slivers): with the
// capabilities on, the pictures must cover the same pixels (IoU at least
// 0.99) with close colours (mean difference at most 5 levels where both
// draw; 3 for the strips and fans, culling modes, clip planes, pixel tests
// and fog). The figures with them off are printed beside, for comparison.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include "compare_scenes.h"

namespace {

struct size {
    int width, height;
};
// Names the case in test output instead of dumping its bytes.
void PrintTo(const size &s, std::ostream *os) { *os << s.width << "x" << s.height; }

class MesaComparison : public ::testing::TestWithParam<size> {};

TEST_P(MesaComparison, PreciseDrawingMatchesMesa) {
    const size sz = GetParam();
    for (const compare::scene &s : compare::scenes(static_cast<float>(sz.width) / static_cast<float>(sz.height))) {
        compare::picture mesa;
        std::string error;
        ASSERT_TRUE(compare::draw_mesa(s, sz.width, sz.height, mesa, error)) << error;
        const compare::agreement on = compare::compare(compare::draw_tarq(s, sz.width, sz.height, true), mesa);
        const compare::agreement off = compare::compare(compare::draw_tarq(s, sz.width, sz.height, false), mesa);
        std::printf("%-15s %4dx%-4d  on: IoU %.4f, mean difference %.2f   off: IoU %.4f, mean difference %.2f\n",
                    s.name, sz.width, sz.height, on.iou, on.mean_difference, off.iou, off.mean_difference);
        EXPECT_GE(on.iou, 0.99) << s.name;
        EXPECT_LE(on.mean_difference, s.max_difference) << s.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MesaComparison, ::testing::Values(size{1280, 720}, size{3840, 2160}),
                         [](const auto &info) { return std::to_string(info.param.width); });

}  // namespace
