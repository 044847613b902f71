#pragma once
// The Windows API for the Windows-only files, without the min and max macros that would break
// the standard library, and without the rarely used parts of <windows.h>.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
