// The context record's defaults and the setters that only store into it.
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "fresh_context.h"
#include "raster/rasterizer.h"

namespace {

using Context = FreshContext;

// The identity equals its own transpose, so a match with it cannot show whether storage is
// row-major. Elements 11 and 14 of the projection, checked at the end of the first test, do show
// it.
const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Uses EXPECT rather than ASSERT, so one run lists each differing element with its index. The
// comparison is exact, with no tolerance.
void expect_matrix_eq(const float *actual, const float *expected) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(actual[i], expected[i]) << "element " << i;
}

void expect_vec4(const float *v, float a, float b, float c, float d) {
    EXPECT_EQ(v[0], a);
    EXPECT_EQ(v[1], b);
    EXPECT_EQ(v[2], c);
    EXPECT_EQ(v[3], d);
}

// tq_init must set every default itself, not rely on the record being
// zero, so run it over a record full of junk.
TEST_F(Context, InitSetsEveryDefault) {
    std::memset(static_cast<void *>(&state), 0x5a, sizeof state);
    tq_init();

    EXPECT_EQ(state.flags, 0x80301u);
    EXPECT_EQ(state.cur_matrix, state.modelview);
    expect_matrix_eq(state.modelview, identity);
    EXPECT_EQ(state.mvp_valid, 0);
    for (int i = 0; i < TQ_MAX_TEXTURES; ++i) EXPECT_EQ(state.textures[i], nullptr) << "texture " << i;
    EXPECT_EQ(state.bound_tex, 0);
    EXPECT_EQ(state.prim, TQ_TRIANGLES);
    EXPECT_EQ(state.front_face, TQ_CW);
    EXPECT_EQ(state.cull_face, TQ_BACK);
    for (const auto &plane : state.clip_plane)
        for (float e : plane) EXPECT_EQ(e, 0.0f);
    EXPECT_EQ(state.fb.pixels, nullptr);
    EXPECT_EQ(state.fb.zbuffer, nullptr);
    expect_vec4(state.light_pos[0], 0, 0, -1, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(state.mat_ambient[i], 0.0f);
        EXPECT_EQ(state.mat_specular[i], 0.0f);
    }
    expect_vec4(state.mat_diffuse, 0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(state.mat_shininess, 1.0f);
    expect_vec4(state.ambient, 0, 0, 0, 0);
    EXPECT_EQ(state.src_blend, TQ_ONE);
    EXPECT_EQ(state.dst_blend, TQ_ZERO);
    EXPECT_EQ(state.color[0], 0);
    EXPECT_EQ(state.color[1], 0);
    EXPECT_EQ(state.color[2], 0);
    EXPECT_EQ(state.color[3], 65536);
    for (fixed n : state.normal) EXPECT_EQ(n, 0);
    for (fixed t : state.texcoord) EXPECT_EQ(t, 0);

    // The default projection is exactly what tq_perspective builds on the
    // identity for 45 degrees, aspect 1.333333, near 1 and far 1000.
    float expected[16];
    std::memcpy(expected, state.projection, sizeof expected);
    tq_perspective(45.0f, 1.333333f, 1.0f, 1000.0f);  // on the identity modelview
    expect_matrix_eq(expected, state.modelview);
    EXPECT_EQ(expected[0], 1.8106605f);  // both decimals name the float exactly
    EXPECT_EQ(expected[5], 2.4142134f);
    EXPECT_EQ(expected[10], 1001.0f / -999.0f);
    EXPECT_EQ(expected[11], 2000.0f / -999.0f);
    EXPECT_EQ(expected[14], -1.0f);
    EXPECT_EQ(expected[15], 0.0f);
}

TEST_F(Context, FreshRecordHasNoBuffersAndZeroSaveSlots) {
    EXPECT_EQ(state.fb.width, 0);
    EXPECT_EQ(state.fb.height, 0);
    EXPECT_EQ(tq_get_pixel_data(), nullptr);
    // A pop without an earlier push loads this slot, so its zeros are visible behaviour; the
    // matrix tests rely on them for the projection slot.
    for (float e : state.saved_matrix[0]) EXPECT_EQ(e, 0.0f);
    for (float e : state.saved_matrix[1]) EXPECT_EQ(e, 0.0f);
    tq_clear(TQ_COLOR_BUFFER_BIT | TQ_DEPTH_BUFFER_BIT);  // nothing to write into
    // Both pointers must still be null, so clearing may not allocate buffers on demand.
    EXPECT_EQ(state.fb.pixels, nullptr);
    EXPECT_EQ(state.fb.zbuffer, nullptr);
}

// The rasterizer reads the context through the pointers tq_init gives it.
TEST_F(Context, InitBindsTheRasterizerToTheRecord) {
    // These are addresses, not copies: a setter that writes the record is seen by the rasterizer
    // with no further call. The record must therefore stay where it was when tq_init ran.
    const auto &rs = tq::raster::rs;
    EXPECT_EQ(rs.state, &state.flags);
    EXPECT_EQ(rs.textures, state.textures);
    EXPECT_EQ(rs.btex, &state.bound_tex);
    EXPECT_EQ(rs.src_blend, &state.src_blend);
    EXPECT_EQ(rs.dst_blend, &state.dst_blend);
}

TEST_F(Context, EnableAndDisableTouchOnlyTheirBit) {
    for (int cap = 0; cap < 32; ++cap) {
        const uint32_t bit = 1u << cap;
        // Starting from no bits shows a stray set, starting from all bits shows a stray clear.
        // Calling twice rules out a toggle: for cap 9 from 0x301, both disables must give 0x101.
        for (uint32_t start : {0u, 0xffffffffu, 0x301u}) {
            state.flags = start;
            tq_enable(cap);
            EXPECT_EQ(state.flags, start | bit) << "enable " << cap;
            tq_enable(cap);
            EXPECT_EQ(state.flags, start | bit) << "enable twice " << cap;
            tq_disable(cap);
            EXPECT_EQ(state.flags, start & ~bit) << "disable " << cap;
            tq_disable(cap);
            EXPECT_EQ(state.flags, start & ~bit) << "disable twice " << cap;
        }
    }
}

TEST_F(Context, CapabilityCodesOutside0To31ChangeNothing) {
    // Shifting a 32-bit value by a negative count or by 32 or more is undefined in C++, and on x86
    // the count wraps, so 32 would hit bit 0 and 33 bit 1. The code must be range-checked before
    // the shift.
    for (int cap : {-1, 32, 33, 63, 64, TQ_MODELVIEW, INT_MIN, INT_MAX}) {
        for (uint32_t start : {0u, 0x301u, 0xffffffffu}) {
            state.flags = start;
            tq_enable(cap);
            EXPECT_EQ(state.flags, start) << "enable " << cap;
            tq_disable(cap);
            EXPECT_EQ(state.flags, start) << "disable " << cap;
        }
    }
}

struct FlagSetterCase {
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture and each carries its
    // arguments in its body.
    void (*call)();
    uint32_t start;
    uint32_t expected;
};

// Names the case in test output (and keeps the printer off padding bytes).
void PrintTo(const FlagSetterCase &c, std::ostream *os) { *os << c.name; }

// Each start value makes the effect visible: the bit is clear before a set, set before a clear, or
// already as it must stay. Local viewer, for instance, adds bit 11, 0x301 + 0x800 = 0xb01. Names
// must stay distinct once their punctuation is replaced, because they become test names.
const FlagSetterCase flag_setter_cases[] = {
    {"shade smooth sets bit 0", [] { tq_shade_model(TQ_SMOOTH); }, 0x300, 0x301},
    {"shade flat clears bit 0", [] { tq_shade_model(TQ_FLAT); }, 0x301, 0x300},
    {"shade 1 is no model", [] { tq_shade_model(1); }, 0x301, 0x301},
    {"shade 1 from flat", [] { tq_shade_model(1); }, 0x300, 0x300},
    {"enable 0 is smooth", [] { tq_enable(0); }, 0x300, 0x301},
    {"depth mask 5 sets bit 9", [] { tq_depth_mask(5); }, 0x101, 0x301},
    {"depth mask -1 sets bit 9", [] { tq_depth_mask(-1); }, 0x0, 0x200},
    {"depth mask 0 clears bit 9", [] { tq_depth_mask(0); }, 0x301, 0x101},
    {"enable 9 is depth mask 1", [] { tq_enable(9); }, 0x101, 0x301},
    {"local viewer on", [] { tq_light_model(TQ_LIGHT_MODEL_LOCAL_VIEWER, 1); }, 0x301, 0xb01},
    {"local viewer off", [] { tq_light_model(TQ_LIGHT_MODEL_LOCAL_VIEWER, 0); }, 0xb01, 0x301},
    {"enable 11 is local viewer", [] { tq_enable(11); }, 0x301, 0xb01},
    {"light model ambient is no flag", [] { tq_light_model(TQ_LIGHT_MODEL_AMBIENT, 1); }, 0x301, 0x301},
    {"light 2 is bit 4", [] { tq_enable(TQ_LIGHT2); }, 0x301, 0x311},
    {"disable clear bit", [] { tq_disable(TQ_BLEND); }, 0x301, 0x301},
};

class FlagSetters : public FreshContext, public ::testing::WithParamInterface<FlagSetterCase> {};

TEST_P(FlagSetters, ChangeExactlyTheirBit) {
    const FlagSetterCase &c = GetParam();
    // Overwrites the default flags that the fixture leaves, so the result depends on the row
    // alone.
    state.flags = c.start;
    c.call();
    EXPECT_EQ(state.flags, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Setters, FlagSetters, ::testing::ValuesIn(flag_setter_cases),
                         [](const auto &info) {
                             // GoogleTest takes only letters, digits and underscores here, so
                             // "depth mask -1 sets bit 9" becomes "depth_mask__1_sets_bit_9".
                             std::string s = info.param.name;
                             for (char &ch : s)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return s;
                         });

TEST_F(Context, MaterialsStoreOnlyForTheirCodes) {
    const float v[4] = {0.25f, 0.5f, 0.75f, 0.125f};

    tq_material(TQ_SHININESS, 20.0f);
    EXPECT_EQ(state.mat_shininess, 20.0f);
    // The scalar form must ignore a colour code: neither the shininess nor the diffuse colour may
    // take the 1.0.
    tq_material(TQ_DIFFUSE, 1.0f);
    EXPECT_EQ(state.mat_shininess, 20.0f);
    expect_vec4(state.mat_diffuse, 0.5f, 0.5f, 0.5f, 1.0f);

    struct Case {
        int pname;
        bool ambient, diffuse, specular;
    };
    const Case cases[] = {
        {TQ_AMBIENT, true, false, false},
        {TQ_DIFFUSE, false, true, false},
        {TQ_AMBIENT_AND_DIFFUSE, true, true, false},
        {TQ_SPECULAR, false, false, true},
        {TQ_SHININESS, false, false, false},
        {405, false, false, false},
        {TQ_POSITION, false, false, false},
    };
    for (const Case &c : cases) {
        // Without a reset, a value stored by an earlier row could pass for one stored by this row.
        reset_context();
        // A copy of the whole record, whose pointers still lead into the live one, so only the
        // arrays held by value are good for comparing.
        const render_state before = state;
        tq_materialv(c.pname, v);
        // An array the row marks true must equal v, and the others must keep their old values, so
        // a store into the wrong array fails as well as a missing one.
        const float *amb = c.ambient ? v : before.mat_ambient;
        const float *dif = c.diffuse ? v : before.mat_diffuse;
        const float *spe = c.specular ? v : before.mat_specular;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(state.mat_ambient[i], amb[i]) << c.pname;
            EXPECT_EQ(state.mat_diffuse[i], dif[i]) << c.pname;
            EXPECT_EQ(state.mat_specular[i], spe[i]) << c.pname;
        }
        // Holds for the TQ_SHININESS row too: the vector form does not store v[0], 0.25, as the
        // shininess.
        EXPECT_EQ(state.mat_shininess, 1.0f) << c.pname;
    }
}

TEST_F(Context, LightModelAndBlendStore) {
    const float v[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    tq_light_modelv(TQ_LIGHT_MODEL_LOCAL_VIEWER, v);
    expect_vec4(state.ambient, 0, 0, 0, 0);
    EXPECT_EQ(state.flags, 0x80301u);
    tq_light_modelv(TQ_LIGHT_MODEL_AMBIENT, v);
    expect_vec4(state.ambient, 0.1f, 0.2f, 0.3f, 0.4f);

    tq_blend_func(TQ_SRC_ALPHA, TQ_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(state.src_blend, TQ_SRC_ALPHA);
    EXPECT_EQ(state.dst_blend, TQ_ONE_MINUS_SRC_ALPHA);
    tq_blend_func(7, 99999);  // stored unchecked
    EXPECT_EQ(state.src_blend, 7);
    EXPECT_EQ(state.dst_blend, 99999);
}

}  // namespace

// The run-time version is the one the headers were built with (a program
// on the shared library compares the two).
TEST(Version, RunTimeVersionIsTheHeaders) {
    ASSERT_NE(tq_version(), nullptr);
    EXPECT_STREQ(tq_version(), TQ_VERSION_STRING);
}
