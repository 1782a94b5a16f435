// RunButtons is header-only; this file gives its signals a home.
#include "station/RunButtons.h"
