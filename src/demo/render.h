// Ombrix without a display: the options, the scene's set-up, the frames and
// the slime compositor, drawn into plain 32-bit pixel memory. Nothing here
// needs SDL, so the same code renders on any target the library builds for
// (the exactness runs of other machines, a browser); demo.h adds the
// display, the main loop and the SDL surface forms of the calls below.
//
// Picture layout: the library renders a vp_x by vp_y band (16:9, as wide as
// the window) which is copied into the surface centred vertically; the cube
// is laid over it through the slime delay line, and the title picture is
// copied into the top-left corner on the first frame. Surface rows are
// addressed through the surface's pitch, and every copy is clipped to the
// surface, so a window shorter than the band shows the band's middle rows.
#ifndef OMBRIX_RENDER_H
#define OMBRIX_RENDER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// 32-bit pixel memory that frames are drawn into: w by h words 0x00RRGGBB,
// rows `pitch` words apart.
struct pixel_view {
    uint32_t *pixels;
    int w;
    int h;
    std::size_t pitch;
};

// ---- Options ----------------------------------------------------------------

extern int xres;            // window width, 640 unless -s
extern int yres;            // window height, 480 unless -s
extern int fullscreen;      // 1 after -f
extern int precision;       // 1 after -p: tarq's clipping, perspective correction and sub-pixel precision
extern int hack;            // slime delay offset, 152; a/z keys, never below 0
extern int render_threads;  // -j: threads that draw; 0 (the default, and -j 0) is one per core

// Largest -j value, the library's own limit.
constexpr int max_threads = 256;

// Rows of `width` words that make a band worth handing to another thread
// (tq_parallel_rows' grain): about 2 MiB of copying, tens of microseconds
// even within the cache, where one thread copies almost as fast as several;
// a wake-up costs microseconds, more in a virtual machine.
constexpr int rows_worth_a_thread(int width) { return width > 0 && width < (1 << 19) ? (1 << 19) / width : 1; }

// Largest window side: the library renders buffers up to this size.
constexpr int max_side = 32767;

// Reads -f, -p, -s WIDTHxHEIGHT and the thread count (-j N, -jN,
// --threads N, --threads=N) into the globals. Returns 0, or 1 after
// printing the option's message on standard error. A lone "-" is skipped
// like any argument that is not an option, and so is any other long option.
int parse_options(int argc, char **argv);

// ---- Numbers and sizes -----------------------------------------------------
// The parsers of every program of the demo (the desktop one, the snapshot
// tool, the browser entry, the exactness runner).

// A whole decimal number of digits only, at most max; false otherwise
// (nothing, a sign, a space, anything after the digits).
bool read_number(const char *text, uint64_t max, uint64_t *value);
// WIDTHxHEIGHT with nothing else, each side a read_number of 1 to max_side.
bool read_size(const char *text, int *w, int *h);
// The desktop demo's -s: a digit first, an x, a digit right after the first
// x; each side is read from its leading digits and the rest ignored
// (800x600junk is 800 by 600). Sides of 0 or above max_side are refused.
bool read_leading_size(const char *text, int *w, int *h);
// A thread count: 0 to max_threads, digits only; 0 is one per core, as for
// tq_set_thread_count.
bool read_thread_count(const char *text, int *count);
// Frame numbers (each at most max) and ranges A-B with A <= B, joined by
// commas, into a sorted list without repeats; lists of more than ten
// million frames are refused.
bool read_frame_list(const char *text, uint64_t max, std::vector<unsigned> *frames);

// ---- Memory ----------------------------------------------------------------

// What a w by h window takes, in bytes: the slime ring with its row extents,
// the library's band buffers (colour, depth, edge tables), the display
// surface (in a browser with the two window-sized buffers of the page), and
// in total with a fixed allowance for everything else.
struct memory_need {
    uint64_t ring, band, surface, total;
};
memory_need memory_for(int w, int h);

// Empty when this machine can hold what a w by h window needs; otherwise a
// sentence naming the size, the need, and the physical memory or the room
// the address-space limit (RLIMIT_AS) leaves, whichever is too small. In a
// browser the physical memory is the module's memory limit.
std::string memory_refusal(int w, int h);

// ---- Scene set-up ----------------------------------------------------------

extern int vp_x;            // band width, = xres
extern int vp_y;            // band height, xres * 0.5625 truncated
extern int band_top;        // surface row of the band's first row, (yres - vp_y) / 2; negative when the window is shorter
extern int voffset;         // word offset of the band in a surface with rows xres words apart: xres * band_top
extern int slime_vp_x;      // slime window width, xres / 2
extern int slime_vp_y;      // slime window height, = vp_y
extern int floor_tex;       // texture id of the checker floor
extern uint32_t *logo_pix;  // title picture, 0x00RRGGBB words after loading
extern int logo_x;          // title picture width
extern int logo_y;          // title picture height

void set_geometry(void);  // band and slime window from xres and yres
// Prints the ring's size and allocates it zeroed, every page written once so
// that the memory is the process's from the start; exit(1) on failure.
void alloc_slime(void);
void setup_context(void);       // tq_init, thread count, viewport, clear values, lights, projection
void make_floor_texture(void);  // 64x64 checker, bound for the whole run; exit(1) on failure
// The scene's start for a w by h window, in the order the demo's init takes:
// xres and yres, the band geometry, the slime ring, then `open_display`
// when there is one (the display's own steps), the rendering context and
// the floor texture. The title picture follows with load_title.
void start_scene(int w, int h, void (*open_display)(void) = nullptr);
// title.ppm into logo_pix (unless a picture in the loader's order is there
// already), converted; exit(1) on failure, after the loader's message and
// title_failure()'s
void load_title(void);
// The title picture to read: title.ppm in the working directory, or else
// the installed one found from the program's own folder, if it is there.
std::string title_path(void);
// load_image of title_path(), its messages ending with a line feed.
uint32_t *read_title_picture(int *width, int *height);
// What a program that could not read title_path() says: which file, and
// where to run it from.
std::string title_failure(void);
// The loader's words have red in bits 0-7 and blue in 16-23; the surface
// wants red in 16-23 and blue in 0-7. Swaps the two bytes of n words.
void title_to_surface_order(uint32_t *pix, std::size_t n);
extern int title_pending;  // 1 from load_title until a frame has copied the title

// ---- Frame rendering -------------------------------------------------------

// The main loop draws a frame once this many ms have passed since the last.
constexpr unsigned frame_period_ms = 27;

// Renders frame t (ms of the demo clock) into s: draws the floor and copies
// it into the band, draws the cube and composes it through the slime ring,
// and copies the title while title_pending, which it then clears.
void render_frame(const pixel_view &s, unsigned t);

// A run of frames as the main loop draws them at its steady period: frame k
// at start + frame_period_ms * k, for k = 0 to last, every one of them
// drawn, since the slime ring and the first frame's title carry state from
// one frame to the next. draw(t) draws a frame; on_frame(k, t) then sees it
// and returns 0 to go on, or a status that ends the run. Returns 0 after
// frame `last`, or the status that ended it.
using frame_callback = std::function<int(unsigned k, unsigned t)>;
int render_frames(const std::function<void(unsigned t)> &draw, unsigned start, unsigned last,
                  const frame_callback &on_frame);
// The same through render_frame into pixel memory.
int render_frames(const pixel_view &view, unsigned start, unsigned last, const frame_callback &on_frame);

// The byte order of the words render_frame stores into its view: false
// (the default) for the library's 0x00RRGGBB; true for a canvas's bytes R,
// G, B, A (red in the low byte, alpha 255), which the browser's page sets
// so that the frame goes to its canvas without a pass of its own. The
// demo's copies convert as they store; the picture is the same.
extern bool canvas_order;
// A 0x00RRGGBB word in the view's order.
inline uint32_t view_word(uint32_t p) {
    return canvas_order ? (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16 | 0xFF000000u : p;
}
// n words 0x00RRGGBB from `from` into `to` in the view's order.
void store_words(uint32_t *to, const uint32_t *from, std::size_t n);

// Copies the vp_x by vp_y colour buffer into the band rows of s that lie
// inside it, clipped to its width.
void copy_band(const pixel_view &s, const uint32_t *buf);
// Copies the title picture row by row into the top-left corner of s,
// clipped to its width and height.
void copy_title(const pixel_view &s);

// The animation clock: one unit is 9 ms of frame time t.
float clock_units(unsigned t);
float floor_angle(unsigned t);  // degrees about y: t / 36, one turn every 12.96 s
float cube_tilt(unsigned t);    // degrees about x, between -45 and +45
// Degrees about y, between about -90 and +90, with an unscaled sine wobble
// of at most one degree.
float cube_swing(unsigned t);

// The two passes of a frame, without their clears: the textured, unlit
// floor (64 quads) and the lit, flat-shaded cube (6 quads). Each expects
// lighting on and texturing off, and leaves them so.
void floor_pass(unsigned t);
void cube_pass(unsigned t);

// The scene's geometry as data, so that another renderer (the benchmark's
// OpenGL side) can draw exactly the same quads.
struct scene_vertex {
    float s, t;     // texture coordinate
    float x, y, z;  // position
};
// The four corners of quad (i, j) of an n x n plane, in submission order.
void plane_quad(float x_size, float z_size, int n, int i, int j, scene_vertex out[4]);
struct cube_face {
    float nx, ny, nz;
    scene_vertex c[4];  // positions in units of half the edge
};
extern const cube_face cube_faces[6];

void draw_plane(float x_size, float z_size, int subdivisions, float r, float g, float b);
void draw_cube(float size, float r, float g, float b, float shininess);

// ---- Slime compositor --------------------------------------------------------

constexpr int slime_frames = 110;  // frames kept in the ring

// Captures the slime window of the cube pass into the ring's current slot
// and lays the delayed frames' non-zero words over the band, then advances
// the ring. src: colour buffer word hoff of row 0 (rows vp_x words apart).
// dst: surface word at column hoff of band row `first` (rows `pitch` words
// apart). All slime_vp_y rows are captured; only window rows first to
// first + rows - 1 and columns 0 to cols - 1 are written.
void slime(uint32_t *dst, std::size_t pitch, const uint32_t *src, int first, int rows, int cols);

#endif
