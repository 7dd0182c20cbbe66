#include "internal.h"
void tq_light(int, int, const float *) {}
void tq_phong_shade(int, int, int, int, int, int, int *, int *, int *, int *) {}
