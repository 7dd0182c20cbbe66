// The library's version at run time.
#include <tarq/tarq.h>

const char *tq_version(void) { return TQ_VERSION_STRING; }
