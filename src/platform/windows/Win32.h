#pragma once

// windows.h as every unit here includes it: without the min and max macros, which would break
// std::min and Qt's qMin, and without the parts of the API none of them uses.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
