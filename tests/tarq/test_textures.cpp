// Texture ids, binding and images.
#include <climits>
#include <vector>

#include "fresh_context.h"

namespace {

using Textures = FreshContext;

// The filler -7 is neither an id nor the 0 that means failure, so an entry left unwritten shows. n
// must not be negative, as it also sizes the vector.
std::vector<int> gen(int n) {
    std::vector<int> ids(static_cast<std::size_t>(n), -7);
    tq_gen_textures(n, ids.data());
    return ids;
}

// Passes the ids on in order with repeats kept, which the double delete further down needs.
void del(std::initializer_list<int> ids) {
    const std::vector<int> v(ids);
    tq_delete_textures(static_cast<int>(v.size()), v.data());
}

// The step is odd, so no two pixels of an image are equal, and it changes all four bytes, so
// shifted or swapped data shows. Seed 1 gives 1, 0x01010102, 0x02020203; overflow wraps harmlessly
// in unsigned arithmetic.
std::vector<uint32_t> image(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = seed + static_cast<uint32_t>(i) * 0x01010101u;
    return px;
}

// Goes to whichever texture is bound, so callers bind first.
void upload(int w, int h, const void *px) { tq_tex_image(TQ_TEXTURE_2D, 0, 3, w, h, 0, 703, 800, px); }

TEST_F(Textures, IdsAreTheLowestFree) {
    EXPECT_EQ(gen(1), (std::vector<int>{1}));
    EXPECT_EQ(gen(3), (std::vector<int>{2, 3, 4}));
    del({2});
    EXPECT_EQ(tq_is_texture(2), 0);
    // With 1, 3 and 4 taken, the hole at 2 is filled before the table grows to 5.
    EXPECT_EQ(gen(2), (std::vector<int>{2, 5}));
    del({1, 3});
    EXPECT_EQ(gen(3), (std::vector<int>{1, 3, 6}));
    for (int id = 1; id <= 6; ++id) {
        // An id counts as a texture as soon as it is generated, before any bind or image.
        EXPECT_EQ(tq_is_texture(id), 1) << id;
        ASSERT_NE(state.textures[id], nullptr);
        EXPECT_EQ(state.textures[id]->pixels, nullptr) << "a new texture has no image";
        EXPECT_EQ(state.textures[id]->width, 0);
    }
    // Slot 0 stays empty because 0 stands for no texture.
    EXPECT_EQ(state.textures[0], nullptr);
}

TEST_F(Textures, FullTableAndEmptyRequests) {
    std::vector<int> all = gen(TQ_MAX_TEXTURES - 1);
    for (int i = 0; i < TQ_MAX_TEXTURES - 1; ++i) ASSERT_EQ(all[static_cast<std::size_t>(i)], i + 1);
    // A full table writes 0 for each id it cannot supply instead of leaving the entry alone.
    EXPECT_EQ(gen(2), (std::vector<int>{0, 0}));

    int untouched[2] = {55, 66};
    tq_gen_textures(0, untouched);
    tq_gen_textures(-3, untouched);
    EXPECT_EQ(untouched[0], 55);
    EXPECT_EQ(untouched[1], 66);

    del({100});
    // One slot is free, so the first entry gets it and the rest become 0.
    EXPECT_EQ(gen(3), (std::vector<int>{100, 0, 0}));
}

TEST_F(Textures, IdsThatNameNoTexture) {
    gen(2);
    for (int id : {0, 3, 127, 128, -1, 1000, INT_MIN, INT_MAX}) {
        EXPECT_EQ(tq_is_texture(id), 0) << id;
        // Set again for each id, so that the 0 below must come from this bind.
        state.bound_tex = 1;
        tq_bind_texture(TQ_TEXTURE_2D, id);
        EXPECT_EQ(state.bound_tex, 0) << "binding " << id << " unbinds";
    }
    del({0, 128, -5, 50, INT_MIN});  // ignored
    EXPECT_EQ(tq_is_texture(1), 1);
    EXPECT_EQ(tq_is_texture(2), 1);
    tq_bind_texture(0, 2);  // the target is ignored
    EXPECT_EQ(state.bound_tex, 2);
    // Adds ids 3 to 127. So 127 was refused above because its slot was free, not because it is out
    // of range.
    gen(125);
    EXPECT_EQ(tq_is_texture(127), 1);
}

struct ImageCase {
    int width, height;
    int shift, width_mask, height_mask;
};

// The shift is log2 of the width when that is a power of two and 0 otherwise, whatever the height:
// 64 gives 6, 48 gives 0. A width of 1 also gives 0, its true log2. The masks are size minus 1
// even for sizes such as 48, where 47 cannot wrap a coordinate by a bitwise and.
const ImageCase image_cases[] = {
    {64, 32, 6, 63, 31},
    {48, 16, 0, 47, 15},
    {1, 1, 0, 0, 0},
    {2, 3, 1, 1, 2},
    {1024, 1, 10, 1023, 0},
    {3, 64, 0, 2, 63},
    {TQ_MAX_SIZE, 1, 0, TQ_MAX_SIZE - 1, 0},
    {16384, 2, 14, 16383, 1},
};

TEST_F(Textures, ImageSizesShiftsAndMasks) {
    gen(1);
    tq_bind_texture(TQ_TEXTURE_2D, 1);
    // All sizes go through one texture, so a leftover field shows: the 6 from 64x32 must return to
    // 0 for 48x16.
    for (const ImageCase &c : image_cases) {
        std::vector<uint32_t> px = image(c.width, c.height, 0xff102030u);
        upload(c.width, c.height, px.data());
        const texture_object *t = state.textures[1];
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ASSERT_NE(t->pixels, nullptr);
        EXPECT_NE(t->pixels, px.data());
        EXPECT_EQ(t->width, c.width);
        EXPECT_EQ(t->height, c.height);
        EXPECT_EQ(t->width_shift, c.shift);
        EXPECT_EQ(t->width_mask, c.width_mask);
        EXPECT_EQ(t->height_mask, c.height_mask);
        EXPECT_EQ(t->target, TQ_TEXTURE_2D);
        const std::vector<uint32_t> copy(t->pixels, t->pixels + px.size());
        EXPECT_EQ(copy, px);
    }
}

TEST_F(Textures, SecondImageReplacesTheFirstAndIsACopy) {
    gen(2);
    tq_bind_texture(TQ_TEXTURE_2D, 2);
    std::vector<uint32_t> a = image(8, 8, 1);
    upload(8, 8, a.data());
    std::vector<uint32_t> b = image(4, 2, 0x80000000u);
    upload(4, 2, b.data());
    b.assign(b.size(), 0);  // the caller's array is not kept
    const texture_object *t = state.textures[2];
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(t->width_shift, 2);
    EXPECT_EQ(t->width_mask, 3);
    EXPECT_EQ(t->height_mask, 1);
    const std::vector<uint32_t> copy(t->pixels, t->pixels + 8);
    EXPECT_EQ(copy, image(4, 2, 0x80000000u));
    EXPECT_EQ(state.textures[1]->pixels, nullptr);  // only the bound one changed
}

// An image the sampler could not address is refused, and the texture is
// left without any image rather than with a stale one.
TEST_F(Textures, RefusedImagesLeaveNoImage) {
    gen(1);
    tq_bind_texture(TQ_TEXTURE_2D, 1);
    // Only 16 pixels exist, so reading at a refused size such as TQ_MAX_SIZE + 1 by 1 would run
    // past them. INT_MAX by INT_MAX also overflows an int product, so each side has to be checked
    // before multiplying.
    const std::vector<uint32_t> px = image(4, 4, 7);
    const std::pair<int, int> sizes[] = {
        {0, 4},
        {4, 0},
        {-1, 4},
        {4, -4},
        {TQ_MAX_SIZE + 1, 1},
        {1, TQ_MAX_SIZE + 1},
        {INT_MAX, INT_MAX},
    };
    for (auto [w, h] : sizes) {
        // Gives the texture an image in each round, so the null below is the work of the refusal.
        upload(4, 4, px.data());
        ASSERT_NE(state.textures[1]->pixels, nullptr);
        upload(w, h, px.data());  // refused before anything is read
        const texture_object *t = state.textures[1];
        EXPECT_EQ(t->pixels, nullptr) << w << "x" << h;
        EXPECT_EQ(t->width, 0);
        EXPECT_EQ(t->height, 0);
    }
    upload(4, 4, px.data());
    // Null data with a valid size also drops the image, but the id stays in use.
    upload(4, 4, nullptr);
    EXPECT_EQ(state.textures[1]->pixels, nullptr);
    EXPECT_EQ(tq_is_texture(1), 1);
}

TEST_F(Textures, ImageWithoutABoundTextureDoesNothing) {
    gen(1);
    const std::vector<uint32_t> px = image(2, 2, 9);
    upload(2, 2, px.data());  // nothing bound
    EXPECT_EQ(state.textures[1]->pixels, nullptr);
    // Written directly, because tq_bind_texture would turn such an id into 0. The upload must
    // check the range itself before it indexes the table.
    state.bound_tex = 5000;  // out of the table
    upload(2, 2, px.data());
    state.bound_tex = -3;
    upload(2, 2, px.data());
    EXPECT_EQ(state.textures[1]->pixels, nullptr);
}

TEST_F(Textures, DeletingTheBoundTexture) {
    gen(3);
    tq_bind_texture(TQ_TEXTURE_2D, 2);
    const std::vector<uint32_t> px = image(2, 2, 9);
    upload(2, 2, px.data());
    del({2, 2});  // the second is a free id by then
    // Deleting does not unbind, so bound_tex names an empty slot and the upload has to test for a
    // null entry.
    EXPECT_EQ(state.bound_tex, 2);
    EXPECT_EQ(state.textures[2], nullptr);
    upload(2, 2, px.data());  // does nothing, creates nothing
    EXPECT_EQ(state.textures[2], nullptr);
    EXPECT_EQ(state.textures[1]->pixels, nullptr);
    EXPECT_EQ(state.textures[3]->pixels, nullptr);

    // The id comes back and the old binding now names the new texture.
    EXPECT_EQ(gen(1), (std::vector<int>{2}));
    upload(2, 2, px.data());
    ASSERT_NE(state.textures[2]->pixels, nullptr);
    EXPECT_EQ(state.textures[2]->width, 2);
}

}  // namespace
