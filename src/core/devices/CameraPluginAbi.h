#pragma once

// The functions a camera plug-in exports, as plain C functions. A plug-in of
// the current interface exports the "ccd_" names, an older one the "d_"
// names (see TCameraInterface for which are required). All integers are
// 32-bit; texts are zero-terminated 8-bit strings owned by the plug-in, valid
// until its next call (the program copies them at once, UTF-8 when they are
// valid UTF-8, else Latin-1); image buffers hold 16-bit pixels row after row.
// Durations are milliseconds; temperatures, gains and offsets thousandths.

#include <cstdint>

extern "C" {

using CcdInitializeFn = int32_t (*)(int32_t mainWindow);
using CcdShowDialogFn = int32_t (*)(int32_t byProgram);
using CcdFinalizeFn = int32_t (*)();
using CcdWindowModeFn = int32_t (*)(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning);
using CcdNoArgFn = int32_t (*)();
using CcdHintFn = const char* (*)(int32_t mode);
using CcdTextFn = const char* (*)();
using CcdSlotSizeFn = int32_t (*)(int32_t slot);
using CcdBufferFn = int32_t (*)(uint16_t* buffer);
using CcdStartExposureFn = int32_t (*)(int32_t ms, int32_t light);
using CcdModifyWindowFn = int32_t (*)(int32_t dx, int32_t dy, int32_t c, int32_t d, int32_t zero);
using CcdGetModesFn = int32_t (*)(const char** m0, const char** m1, const char** m2, const char** m3,
                                  const char** m4, const char** m5, const char** m6, const char** m7);
// The relays answer a number, or for code 1 a text pointer, in one
// pointer-sized value.
using CcdRelayFn = intptr_t (*)(int32_t code, int32_t argument);
using CcdBufferExposureFn = int32_t (*)(int32_t ms, int32_t light, uint16_t* buffer);
using CcdIntFn = int32_t (*)(int32_t value);
using CcdTwoIntFn = int32_t (*)(int32_t a, int32_t b);
using CcdJulianFn = int32_t (*)(double* jdMinus2400000);
// "d_MoveFrame": 1 = +1 in y, 2 = -1 in y, 3 = -1 in x, 4 = +1 in x.
using CcdMoveFrameFn = int32_t (*)(int32_t code);
}
