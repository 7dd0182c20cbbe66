// libFuzzer entry for the GL front end (tarq::gl). Each input is read as a
// GL program: a context of a small size, then a sequence of GL calls whose
// choice and arguments come from the bytes: enumerants mostly from the
// lists the calls take, now and then any 32 bits; floats mostly small, now
// and then NaN, an infinity or a huge value. Vertex arrays and index lists
// point into buffers of the entry, with indices kept inside them (reading
// past a program's own array is the program's fault in GL).
//
// Besides the sanitizers' checks, the entry aborts when the front end
// breaks its contract: glGetError giving a code GL does not have, a matrix
// stack depth outside 1..its limit, or glIsEnabled giving other than
// GL_TRUE or GL_FALSE.
#include <tarq/gl.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

class reader {
public:
    reader(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}
    bool done() const { return p_ >= end_; }
    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return v;
    }
    int integer(int lo, int hi) {
        if (byte() % 16 == 15) return static_cast<int>(u32());
        return lo + byte() % (hi - lo + 1);
    }
    float real() {
        const uint8_t sel = byte();
        if (sel % 16 == 15) {
            static const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 0.0f};
            return odd[byte() % 6];
        }
        return (static_cast<int>(byte()) - 128) / 32.0f;
    }
    GLenum pick(const GLenum *list, int n) {
        if (byte() % 16 == 15) return u32();
        return list[byte() % n];
    }

private:
    const uint8_t *p_;
    const uint8_t *end_;
};

const GLenum caps[] = {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_LIGHTING, GL_LIGHT0, GL_LIGHT7,
                       GL_NORMALIZE, GL_COLOR_MATERIAL, GL_CLIP_PLANE0, GL_CLIP_PLANE5, GL_FOG, GL_TEXTURE_2D,
                       GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_POLYGON_OFFSET_FILL, GL_TEXTURE_1D};
const GLenum modes[] = {GL_POINTS, GL_LINES, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN,
                        GL_QUADS, GL_QUAD_STRIP, GL_POLYGON, GL_LINE_LOOP};
const GLenum light_names[] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION,
                              GL_SPOT_DIRECTION, GL_SPOT_EXPONENT, GL_SPOT_CUTOFF, GL_CONSTANT_ATTENUATION,
                              GL_LINEAR_ATTENUATION, GL_QUADRATIC_ATTENUATION};
const GLenum material_names[] = {GL_EMISSION, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_AMBIENT_AND_DIFFUSE, GL_SHININESS};
const GLenum faces[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
const GLenum matrix_modes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
const GLenum types[] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, GL_INT, GL_UNSIGNED_INT, GL_FLOAT, GL_DOUBLE};
const GLenum texture_targets[] = {GL_TEXTURE_2D, GL_TEXTURE_1D};
const GLint internal_formats[] = {1, 2, 3, 4, GL_RGBA, GL_ALPHA, GL_LUMINANCE, GL_INTENSITY8, GL_RGB5, 5};
const GLenum pixel_formats[] = {GL_RGB, GL_RGBA, GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RED, GL_COLOR_INDEX};
const GLenum pixel_types[] = {GL_UNSIGNED_BYTE, GL_FLOAT, GL_SHORT};
const GLenum texture_names[] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T,
                                GL_TEXTURE_PRIORITY};
const GLenum texture_values[] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR,
                                 GL_REPEAT, GL_CLAMP, GL_CLAMP_TO_EDGE};
const GLenum env_modes[] = {GL_MODULATE, GL_REPLACE, GL_DECAL, GL_BLEND};
const GLenum polygon_modes[] = {GL_POINT, GL_LINE, GL_FILL};
const GLenum fog_names[] = {GL_FOG_MODE, GL_FOG_DENSITY, GL_FOG_START, GL_FOG_END, GL_FOG_COLOR};
const GLenum gets[] = {GL_MODELVIEW_MATRIX, GL_VIEWPORT, GL_CURRENT_COLOR, GL_DEPTH_RANGE, GL_LIGHT_MODEL_AMBIENT,
                       GL_DEPTH_CLEAR_VALUE, GL_MATRIX_MODE, GL_LIGHTING};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    reader in(data, size);
    const int width = 1 + in.byte() % 48, height = 1 + in.byte() % 48;
    tqgl_context *ctx = tqgl_create_context(width, height);
    if (!ctx) std::abort();
    tqgl_make_current(ctx);
    // 64 elements of the widest type and size, for every array and index list.
    std::vector<unsigned char> arrays(64 * 4 * 8 + 64);
    for (unsigned char &b : arrays) b = in.byte();
    std::vector<unsigned char> pixels(48 * 48 * 4 + 64);
    // Texture images: up to 9 x 9 pixels of 4 floats, rows aligned to 8.
    std::vector<unsigned char> image(9 * 152);
    for (unsigned char &b : image) b = in.byte();
    std::array<int, 5> listed_calls{};  // glCallList calls compiled into lists 1..4
    for (int calls = 0; calls < 4000 && !in.done(); ++calls) {
        float v[16];
        for (float &x : v) x = in.real();
        double d[4] = {v[0], v[1], v[2], v[3]};
        switch (in.byte() % 57) {
        case 0: glEnable(in.pick(caps, 16)); break;
        case 1: glDisable(in.pick(caps, 16)); break;
        case 2: glBegin(in.pick(modes, 9)); break;
        case 3: glEnd(); break;
        case 4:
        case 5:
        case 6: glVertex3f(v[0], v[1], v[2]); break;
        case 7: glVertex4fv(v); break;
        case 8: glColor4f(v[0], v[1], v[2], v[3]); break;
        case 9: glColor3ub(in.byte(), in.byte(), in.byte()); break;
        case 10: glNormal3f(v[0], v[1], v[2]); break;
        case 11: glTexCoord2f(v[0], v[1]); break;
        case 12: glMatrixMode(in.pick(matrix_modes, 3)); break;
        case 13: glPushMatrix(); break;
        case 14: glPopMatrix(); break;
        case 15: glRotatef(v[0] * 20, v[1], v[2], v[3]); break;
        case 16: glTranslatef(v[0], v[1], v[2]); break;
        case 17: glScalef(v[0], v[1], v[2]); break;
        case 18: glLoadMatrixf(v); break;
        case 19: glFrustum(d[0], d[1], d[2], d[3], std::fabs(d[0]) + 0.1, 10 + d[1]); break;
        case 20: glOrtho(d[0], d[1], d[2], d[3], -1, 1); break;
        case 21: glViewport(in.integer(-8, 48), in.integer(-8, 48), in.integer(0, 64), in.integer(0, 64)); break;
        case 22: glLightfv(GL_LIGHT0 + in.byte() % 9, in.pick(light_names, 10), v); break;
        case 23: glMaterialfv(in.pick(faces, 3), in.pick(material_names, 6), v); break;
        case 24: glLightModeli(in.byte() % 2 ? GL_LIGHT_MODEL_TWO_SIDE : GL_LIGHT_MODEL_LOCAL_VIEWER, in.byte() % 2); break;
        case 25: glShadeModel(in.byte() % 2 ? GL_FLAT : GL_SMOOTH); break;
        case 26: glFrontFace(in.byte() % 2 ? GL_CW : GL_CCW); break;
        case 27: glCullFace(in.pick(faces, 3)); break;
        case 28: glClear(in.byte() % 2 ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : in.u32()); break;
        case 29: glClipPlane(GL_CLIP_PLANE0 + in.byte() % 7, d); break;
        case 30: {
            const int w = in.integer(0, 48), h = in.integer(0, 48);
            glPixelStorei(GL_PACK_ALIGNMENT, 1 << (in.byte() % 4));
            if (w >= 0 && h >= 0 && w <= 48 && h <= 48)
                glReadPixels(in.integer(-8, 48), in.integer(-8, 48), w, h, in.byte() % 2 ? GL_RGB : GL_RGBA,
                             GL_UNSIGNED_BYTE, pixels.data());
            break;
        }
        case 31: {
            GLfloat out[16];
            glGetFloatv(gets[in.byte() % 8], out);
            GLint iout[16];
            glGetIntegerv(gets[in.byte() % 8], iout);
            break;
        }
        case 32: {
            const GLboolean e = glIsEnabled(in.pick(caps, 16));
            check(e == GL_TRUE || e == GL_FALSE);
            break;
        }
        case 33: {
            const GLenum t = in.pick(types, 8);
            const int which = in.byte() % 5;
            const int sz = in.integer(1, 4), stride = in.byte() % 2 ? 0 : in.byte() % 40;
            static constexpr GLenum names[] = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY,
                                               GL_EDGE_FLAG_ARRAY};
            if (which == 0) glVertexPointer(sz, t, stride, arrays.data());
            else if (which == 1) glColorPointer(sz, t, stride, arrays.data());
            else if (which == 2) glNormalPointer(t, stride, arrays.data());
            else if (which == 3) glTexCoordPointer(sz, t, stride, arrays.data());
            else glEdgeFlagPointer(stride, arrays.data());
            glEnableClientState(names[which]);
            break;
        }
        case 34: glDrawArrays(in.pick(modes, 9), 0, in.byte() % 8); break;  // strides up to 39 x 8 stay inside
        case 35: {
            unsigned char idx[8];
            for (unsigned char &i : idx) i = in.byte() % 8;
            glDrawElements(in.pick(modes, 9), in.byte() % 8, GL_UNSIGNED_BYTE, idx);
            break;
        }
        case 36: {
            const GLuint list = 1 + in.byte() % 4;
            glNewList(list, in.byte() % 2 ? GL_COMPILE : GL_COMPILE_AND_EXECUTE);
            GLint compiling = 0;
            glGetIntegerv(GL_LIST_INDEX, &compiling);
            if (GLuint(compiling) == list) listed_calls[list] = 0;
            break;
        }
        case 37: glEndList(); break;
        case 38: {
            // A list calls only lists of higher names, at most twice: GL
            // replays what a program nests, so a list calling itself twice
            // would replay 2^64 times before the nesting limit; the program's
            // own work is its to bound.
            const GLuint list = in.byte() % 6;
            GLint compiling = 0;
            glGetIntegerv(GL_LIST_INDEX, &compiling);
            if (compiling != 0) {
                if (list <= GLuint(compiling) || listed_calls[std::size_t(compiling)] == 2) break;
                ++listed_calls[std::size_t(compiling)];
            }
            glCallList(list);
            break;
        }
        case 39: glDepthRange(d[0], d[1]); break;
        // From here on each argument is read into a name first, in order, so
        // that a seed means the same calls whatever order the compiler
        // evaluates arguments in.
        case 40: {
            GLuint names[3] = {};
            const int n = in.integer(0, 3) % 4;
            glGenTextures(n, names);
            break;
        }
        case 41: {
            const GLenum target = in.pick(texture_targets, 2);
            glBindTexture(target, in.byte() % 6);
            break;
        }
        case 42: {
            const int n = in.integer(-1, 3) % 4;
            GLuint names[3] = {};
            for (GLuint &name : names) name = in.byte() % 6;
            glDeleteTextures(n, names);
            break;
        }
        case 43: {
            // Sizes up to 9 read from `image`; any other size gets no pixels.
            const int w = in.integer(0, 9), h = in.integer(0, 9);
            const bool small = w >= 0 && w <= 9 && h >= 0 && h <= 9;
            const GLenum target = in.pick(texture_targets, 2);
            const int level = in.integer(-1, 3);
            const GLint internal = internal_formats[in.byte() % 10];
            const int border = in.integer(0, 1);
            const GLenum format = in.pick(pixel_formats, 7);
            const GLenum type = in.pick(pixel_types, 3);
            glTexImage2D(target, level, internal, w, h, border, format, type, small ? image.data() : nullptr);
            break;
        }
        case 44: {
            const int w = in.byte() % 10, h = in.byte() % 10;
            const GLenum target = in.pick(texture_targets, 2);
            const int level = in.integer(0, 2);
            const int x = in.integer(-2, 8), y = in.integer(-2, 8);
            const GLenum format = in.pick(pixel_formats, 7);
            const GLenum type = in.pick(pixel_types, 3);
            glTexSubImage2D(target, level, x, y, w, h, format, type, image.data());
            break;
        }
        case 45: {
            const GLenum target = in.pick(texture_targets, 2);
            const GLenum name = in.pick(texture_names, 5);
            glTexParameteri(target, name, GLint(in.pick(texture_values, 7)));
            break;
        }
        case 46: {
            const GLenum target = in.byte() % 8 ? GL_TEXTURE_ENV : in.u32();
            glTexEnvi(target, GL_TEXTURE_ENV_MODE, GLint(in.pick(env_modes, 4)));
            break;
        }
        case 47:
            if (in.byte() % 2) glPixelStorei(GL_UNPACK_ALIGNMENT, 1 << (in.byte() % 4));
            else glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, v);
            break;
        case 48: {
            const GLenum face = in.pick(faces, 3);
            glPolygonMode(face, in.pick(polygon_modes, 3));
            break;
        }
        case 49: {
            const int which = in.byte() % 4;
            if (which == 0) glPointSize(v[0]);
            else if (which == 1) glLineWidth(v[0]);
            else if (which == 2) glLineStipple(in.integer(0, 300), GLushort(in.u32()));
            else glPolygonOffset(v[0], v[1]);
            break;
        }
        case 50: {
            const int which = in.byte() % 4;
            if (which == 0) {
                glFogfv(in.pick(fog_names, 5), v);
            } else if (which == 1) {
                glAlphaFunc(GL_NEVER + in.byte() % 9, v[0]);
            } else if (which == 2) {
                const int x = in.integer(-8, 48), y = in.integer(-8, 48);
                const int w = in.integer(-1, 64), h = in.integer(-1, 64);
                glScissor(x, y, w, h);
            } else {
                const GLubyte mask = in.byte();
                glColorMask(mask & 1, mask >> 1 & 1, mask >> 2 & 1, mask >> 3 & 1);
            }
            break;
        }
        case 51: {
            // Copies of up to 18 x 18 pixels (16 and a border), from anywhere
            // around the window.
            const GLenum target = in.pick(texture_targets, 2);
            const int level = in.integer(-1, 3);
            const int x = in.integer(-20, 50), y = in.integer(-20, 50);
            const int w = in.integer(-1, 18), h = in.integer(-1, 18);
            if (in.byte() % 2) {
                const auto internal = GLenum(internal_formats[in.byte() % 10]);
                const int border = in.integer(0, 1);
                glCopyTexImage2D(target, level, internal, x, y, w, h, border);
            } else {
                const int xoffset = in.integer(-2, 16), yoffset = in.integer(-2, 16);
                glCopyTexSubImage2D(target, level, xoffset, yoffset, x, y, w, h);
            }
            break;
        }
        case 52: {
            // Read-back into `pixels`: a texture is at most 18 x 18 texels,
            // 16 bytes each as floats, rows aligned to at most 8.
            const GLenum target = in.pick(texture_targets, 2);
            const int level = in.integer(-1, 11);
            GLint iv[4];
            GLfloat fv[4];
            switch (in.byte() % 4) {
            case 0: {
                const GLenum format = in.pick(pixel_formats, 7);
                const GLenum type = in.pick(pixel_types, 3);
                glGetTexImage(target, level, format, type, pixels.data());
                break;
            }
            case 1: glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH + in.byte() % 6, iv); break;
            case 2: glGetTexParameterfv(target, in.byte() % 2 ? GL_TEXTURE_BORDER_COLOR : in.pick(texture_names, 5), fv); break;
            default: glGetTexEnviv(GL_TEXTURE_ENV, in.byte() % 2 ? GL_TEXTURE_ENV_COLOR : GL_TEXTURE_ENV_MODE, iv); break;
            }
            if (in.byte() % 4 == 0) glPixelStorei(GL_PACK_ALIGNMENT, 1 << (in.byte() % 4));
            break;
        }
        case 53: {
            GLint iv[4];
            switch (in.byte() % 15) {
            case 14: glEdgeFlag(in.byte() % 2); break;
            case 12: {
                const GLenum coord = GL_S - 1 + in.byte() % 6;
                const GLenum name = GL_TEXTURE_GEN_MODE + in.byte() % 4;
                if (in.byte() % 2) glTexGenfv(coord, name, v);
                else glTexGeni(coord, GL_TEXTURE_GEN_MODE, GLint(GL_EYE_LINEAR + in.byte() % 4));
                break;
            }
            case 13: {
                const GLenum cap = GL_TEXTURE_GEN_S + in.byte() % 4;
                if (in.byte() % 2) glEnable(cap);
                else glDisable(cap);
                break;
            }
            case 10: {
                const int x = in.integer(-8, 48), y = in.integer(-8, 48);
                const int w = in.integer(-1, 64), h = in.integer(-1, 64);
                glCopyPixels(x, y, w, h, in.byte() % 4 ? GL_COLOR : GL_DEPTH);
                break;
            }
            case 11: {
                const GLshort s3[3] = {GLshort(in.u32()), GLshort(in.u32()), GLshort(in.u32())};
                glColor3sv(s3);
                glNormal3sv(s3);
                glTexCoord3sv(s3);
                glVertex3sv(s3);
                break;
            }
            case 7: glRasterPos4fv(v); break;
            case 8: {
                // Up to 16 x 16 bits, 2 bytes a row, read from `image`.
                const int w = in.integer(-1, 16), h = in.integer(-1, 16);
                if (w <= 16 && h <= 16) glBitmap(w, h, v[0], v[1], v[2], v[3], image.data());
                break;
            }
            case 9: {
                // Up to 9 x 9 pixels of 4 floats, rows aligned to 8, as glTexImage2D's.
                const int w = in.integer(-1, 9), h = in.integer(-1, 9);
                const GLenum format = in.pick(pixel_formats, 7);
                const GLenum type = in.pick(pixel_types, 3);
                if (w <= 9 && h <= 9) glDrawPixels(w, h, format, type, image.data());
                break;
            }
            case 0: glRectf(v[0], v[1], v[2], v[3]); break;
            case 1: {
                const GLenum light = GL_LIGHT0 + in.byte() % 9;
                glGetLightiv(light, in.pick(light_names, 10), iv);
                break;
            }
            case 2: {
                const GLenum face = in.pick(faces, 3);
                glGetMaterialiv(face, in.pick(material_names, 6), iv);
                break;
            }
            case 3: glPushAttrib(in.u32()); break;
            case 4: glPopAttrib(); break;
            case 5:
                if (in.byte() % 2) glPushClientAttrib(in.u32());
                else glPopClientAttrib();
                break;
            default: {
                // Any layout, or none, its arrays in `arrays`: a stride up
                // to 64 bytes over at most 8 vertices stays inside (so not
                // integer(), which may give any value).
                const GLenum format = GL_V2F - 1 + in.byte() % 16;
                const int stride = in.byte() % 8 == 0 ? -1 : in.byte() % 65;
                glInterleavedArrays(format, stride, arrays.data());
                break;
            }
            }
            break;
        }
        case 54: {
            // One-dimensional images of up to 9 texels read from `image`
            // (any other width gets no pixels), sub-images, copies of up
            // to 18 pixels, and the residence and priority calls.
            const GLenum target = in.pick(texture_targets, 2);
            const int level = in.integer(-1, 3);
            const int w = in.integer(-1, 18), border = in.integer(0, 1);
            const int x = in.integer(-20, 50), y = in.integer(-20, 50);
            const GLint internal = internal_formats[in.byte() % 10];
            const GLenum format = in.pick(pixel_formats, 7);
            const GLenum type = in.pick(pixel_types, 3);
            GLuint names[3] = {};
            for (GLuint &name : names) name = in.byte() % 6;
            GLboolean resident[3] = {};
            switch (in.byte() % 6) {
            case 0: glTexImage1D(target, level, internal, w, border, format, type, w <= 9 ? image.data() : nullptr); break;
            case 1: glTexSubImage1D(target, level, in.integer(-2, 16), in.byte() % 10, format, type, image.data()); break;
            case 2: glCopyTexImage1D(target, level, GLenum(internal), x, y, w, border); break;
            case 3: glCopyTexSubImage1D(target, level, in.integer(-2, 16), x, y, w); break;
            case 4: glAreTexturesResident(in.integer(-1, 3) % 4, names, resident); break;
            default: glPrioritizeTextures(in.integer(-1, 3) % 4, names, v); break;
            }
            break;
        }
        case 55: {
            // Evaluators: maps of any target with orders up to 31 and
            // strides that stay within `control` (31 x 6 + 31 x 40 floats),
            // grids, evaluations, meshes of up to 23 x 15 points (a mesh's
            // work is its range's, which the caller chooses: wider ranges
            // only take longer) and read-back.
            static std::array<float, 4096> control{};
            for (int i = 0; i < 16; ++i) control[std::size_t(in.byte()) * 16u + std::size_t(i)] = v[i];
            const GLenum target = (in.byte() % 2 ? GL_MAP1_COLOR_4 : GL_MAP2_COLOR_4) + in.byte() % 10;
            const int uorder = in.byte() % 32, vorder = in.byte() % 32;
            const int ustride = in.byte() % 8 - 1, vstride = in.byte() % 42 - 1;
            switch (in.byte() % 9) {
            case 0: glMap1f(target, v[0], v[1], ustride, uorder, control.data()); break;
            case 1: glMap2f(target, v[0], v[1], ustride, uorder, v[2], v[3], vstride, vorder, control.data()); break;
            case 2:
                if (in.byte() % 2) glMapGrid1f(in.integer(-1, 40), v[0], v[1]);
                else glMapGrid2f(in.integer(-1, 40), v[0], v[1], in.integer(-1, 40), v[2], v[3]);
                break;
            case 3:
                if (in.byte() % 2) glEvalCoord1f(v[0]);
                else glEvalCoord2f(v[0], v[1]);
                break;
            case 4:
                if (in.byte() % 2) glEvalPoint1(in.integer(-2, 40));
                else glEvalPoint2(in.integer(-2, 40), in.integer(-2, 40));
                break;
            case 5: glEvalMesh1(in.pick(polygon_modes, 3), in.byte() % 23 - 2, in.byte() % 23 - 2); break;
            case 6:
                glEvalMesh2(in.pick(polygon_modes, 3), in.byte() % 15 - 2, in.byte() % 15 - 2, in.byte() % 15 - 2,
                            in.byte() % 15 - 2);
                break;
            case 7: {
                // At most 30 x 30 x 4 coefficients.
                static std::array<float, 3600> out{};
                glGetMapfv(target, GL_COEFF + in.byte() % 4, out.data());
                break;
            }
            default:
                if (in.byte() % 2) glEnable(target);
                else glDisable(in.byte() % 2 ? target : GL_AUTO_NORMAL);
                break;
            }
            break;
        }
        case 56: {
            // Selection into a buffer of 64 words, given as 0 to 64 of
            // them: the records a mode switch reports lie within it.
            static std::array<GLuint, 64> records{};
            static const GLenum render_modes[] = {GL_RENDER, GL_SELECT, GL_FEEDBACK};
            switch (in.byte() % 6) {
            case 0: glSelectBuffer(GLsizei(in.byte() % 66) - 1, records.data()); break;
            case 1: {
                GLint size = 0;
                glGetIntegerv(GL_SELECTION_BUFFER_SIZE, &size);
                const GLint hits = glRenderMode(in.pick(render_modes, 3));
                std::size_t at = 0;
                for (GLint h = 0; h < hits; ++h) {
                    check(at + 3 <= std::size_t(size));
                    at += 3 + records[at];
                    check(at <= std::size_t(size));
                }
                break;
            }
            case 2: glInitNames(); break;
            case 3: glLoadName(in.u32()); break;
            case 4: glPushName(in.u32()); break;
            default: glPopName(); break;
            }
            break;
        }
        default: break;
        }
        const GLenum e = glGetError();
        check(e == GL_NO_ERROR || (e >= GL_INVALID_ENUM && e <= GL_OUT_OF_MEMORY));
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        check(depth == 0 || (depth >= 1 && depth <= 32));  // 0: inside glBegin, the call was refused
    }
    tqgl_destroy_context(ctx);
    return 0;
}
