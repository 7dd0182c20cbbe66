// Ombrix: the display and the main loop, over the display-free core in
// render.h.
//
// Everything but the process entry lives in the static libraries
// `ombrix_render` (render.h) and `ombrix_demo` (this header), so tests and
// tools can set up the scene, render frames into any 32-bit SDL surface and
// drive the slime compositor without a window.
#ifndef OMBRIX_DEMO_H
#define OMBRIX_DEMO_H

#include <SDL.h>

#include <csignal>

#include "render.h"

// ---- Display ---------------------------------------------------------------

extern SDL_Surface *fbsurf;  // the display surface

// Whole set-up: geometry, slime ring, SDL display, context, texture, title,
// first fill. Returns only on success; exit(1) after a message otherwise.
void init(void);
void clean_up(void);  // tq_destroy, then SDL_Quit; registered with atexit

// The pixels of a 32-bit surface, which must be locked if SDL requires it.
pixel_view surface_view(SDL_Surface *s);

// Surface layouts. Frames are drawn in 0x00RRGGBB words; a 32-bit surface
// with its channels elsewhere (a browser's keeps red in the low byte) gets
// them through its own masks.
bool is_rgb_layout(const SDL_PixelFormat *f);  // 32-bit 0x00RRGGBB
// Copies src into the top-left corner of s in s's layout, alpha bits set;
// s must be 32-bit and locked if SDL requires it. Clipped to both.
void rgb_to_surface(const pixel_view &src, SDL_Surface *s);
// The reverse: s's words into dst as 0x00RRGGBB, clipped to both.
void surface_to_rgb(SDL_Surface *s, const pixel_view &dst);
// For a surface in another layout, makes the 0x00RRGGBB buffer its frames
// are drawn in (once per surface, filled with the background colour);
// nothing for a 0x00RRGGBB one. init calls it for fbsurf.
void prepare_surface(SDL_Surface *s);

// render_frame into s, a 32-bit surface, locked around the frame if it
// needs locking. No flip. A 0x00RRGGBB surface is drawn into directly;
// another layout through its buffer, converted whole after each frame.
void render_frame(SDL_Surface *s, unsigned t);
void redraw(unsigned t);  // render_frame into fbsurf, then SDL_Flip
#ifdef __EMSCRIPTEN__
// The browser's last step of redraw: fbsurf's 0x00RRGGBB buffer, converted
// into the canvas's byte order in one pass, put straight into the canvas.
void present_frame(void);
#endif
// render_frames through redraw: the run of frames as the display shows them.
int redraw_frames(unsigned start, unsigned last, const frame_callback &on_frame);

// ---- Main loop -------------------------------------------------------------

unsigned timer(void);  // ms since the first call

// The loop's counters: frames drawn, and the clock at the last poll and at
// the last frame.
// status: the exit status to end with once loop_step has returned 1.
struct loop_state {
    unsigned frames = 0;
    unsigned elapsed = 0;
    unsigned last_frame = 0;
    int status = 0;
};

// One turn of the frame loop: ends the program when a stop signal has come,
// handles the pending events, reads the clock and redraws when
// frame_period_ms have passed since the last frame. Returns 1 when the
// program should end (Esc, or SIGINT or SIGTERM, with loop.status 0 or 128
// + the signal's number), else 0. The desktop loop calls it without pause;
// a host that drives frames itself (a browser) calls it once per callback.
int loop_step(loop_state &loop);

// SIGINT and SIGTERM set stop_signal to their number, which the next
// loop_step acts on. Installed after init, over the video layer's own
// handlers, which would turn them into the quit event that the program
// ignores.
extern volatile sig_atomic_t stop_signal;
void catch_stop_signals(void);

// Acts on one key press: a and z move `hack` and print it, Esc prints the
// frame rate when more than a second has passed. frames and elapsed are the
// loop's counters. Returns 1 when the program should end (Esc), else 0.
int key_pressed(int sym, unsigned frames, unsigned elapsed);

// The start of every program with a display: the options, the memory check
// (a size the machine cannot hold is refused before anything is allocated),
// then init. Returns 0 when the demo is set up, or 1 after the option's or
// the refusal's message on standard error.
int start_demo(int argc, char **argv);

// The program: start_demo, clean_up at exit, then the frame loop. Returns 1
// after an option error or for a size the machine cannot hold; otherwise
// ends the process through exit.
extern "C" int SDL_main(int argc, char **argv);

#endif
