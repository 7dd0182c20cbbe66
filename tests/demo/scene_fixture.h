// Sets up the library and the demo's scene as init does, for a w x h
// window, without a display; the ring's size line is kept off the output.
#ifndef OMBRIX_TEST_SCENE_FIXTURE_H
#define OMBRIX_TEST_SCENE_FIXTURE_H

#include <gtest/gtest.h>

#include "render.h"

inline void set_up_scene(int w, int h) {
    testing::internal::CaptureStdout();
    start_scene(w, h);
    testing::internal::GetCapturedStdout();
}

#endif
