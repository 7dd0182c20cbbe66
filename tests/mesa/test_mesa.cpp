// tarq against Mesa's llvmpipe on scenes that the precision capabilities
// are for (a floor half behind the camera, the camera inside a box,
// polygons crossing the near plane at many angles, slivers), pixel tests,
// fog, textures, lines and points: with the capabilities on, the pictures
// must cover the same pixels (IoU at least 0.99; 0.995 for lines, 0.999 for
// points, 0.96 for stippled lines) with close colours (mean difference at
// most 5 levels where both draw; 3 for the strips and fans, culling modes,
// clip planes, pixel tests and fog, the filtered, clamped and formatted
// textures, lines and points). The figures with them off are printed
// beside, for comparison.
//
// Lines differ from llvmpipe's only where a rule does: about one end pixel
// in a thousand segment pixels, where an end lies within llvmpipe's
// sub-pixel grid of a diamond's edge. Stippled lines lose more: llvmpipe
// cuts a stippled segment into pieces a pixel long measured from its first
// end and draws each piece as a line of its own, so a dash starts or ends a
// pixel away from the fragments the pattern counts here (one pixel at most
// per dash edge on independent segments; along strips and loops the offset
// grows from joint to joint, hence the scene of separate segments).
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <vector>

#include "compare_scenes.h"

namespace {

struct size {
    int width, height;
};
// Names the case in test output instead of dumping its bytes.
void PrintTo(const size &s, std::ostream *os) { *os << s.width << "x" << s.height; }

class MesaComparison : public ::testing::TestWithParam<size> {};

// Each scene by Mesa and by tarq with the capabilities on and off: on, the
// pictures must agree to an IoU of 0.99 and a mean difference of at most
// the scene's `max_difference` levels; the figures off are printed beside.
void expect_close_to_mesa(const std::vector<compare::scene> &scenes, size sz) {
    for (const compare::scene &s : scenes) {
        compare::picture mesa;
        std::string error;
        ASSERT_TRUE(compare::draw_mesa(s, sz.width, sz.height, mesa, error)) << error;
        const compare::agreement on = compare::compare(compare::draw_tarq(s, sz.width, sz.height, true), mesa);
        const compare::agreement off = compare::compare(compare::draw_tarq(s, sz.width, sz.height, false), mesa);
        std::printf("%-18s %4dx%-4d  on: IoU %.4f, mean difference %.2f   off: IoU %.4f, mean difference %.2f\n",
                    s.name, sz.width, sz.height, on.iou, on.mean_difference, off.iou, off.mean_difference);
        EXPECT_GE(on.iou, s.min_iou) << s.name;
        EXPECT_LE(on.mean_difference, s.max_difference) << s.name;
    }
}

float aspect(size sz) { return static_cast<float>(sz.width) / static_cast<float>(sz.height); }

TEST_P(MesaComparison, PreciseDrawingMatchesMesa) {
    expect_close_to_mesa(compare::scenes(aspect(GetParam())), GetParam());
}

// Filtered, clamped and formatted textures under the texture functions,
// within 3 levels.
TEST_P(MesaComparison, TexturesMatchMesa) {
    expect_close_to_mesa(compare::texture_scenes(aspect(GetParam())), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sizes, MesaComparison, ::testing::Values(size{1280, 720}, size{3840, 2160}),
                         [](const auto &info) { return std::to_string(info.param.width); });

}  // namespace
