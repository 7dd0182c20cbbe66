// Process entry. SDL 1.2 on Linux calls no SDL_main of its own and needs
// no start-up library: an ordinary main hands over to the program's entry.
#include "demo.h"

#undef main

int main(int argc, char **argv) { return SDL_main(argc, argv); }
