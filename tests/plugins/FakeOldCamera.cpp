// A camera plug-in of the older interface for the tests: colour, two binning
// modes, window moves, a cooler and the camera mode, without relays, gain or
// offset. Reads write 1 + 100 row + column over its own window. An exposure
// reports exposing for two polls.

#include "FakeCall.h"

#include <cstdint>

namespace {

// The size set by d_Subframe is what d_ReadImage fills and what the size queries answer. It stays
// 0 x 0 until the first d_Subframe, and a read before that writes nothing.
int32_t gWidth = 0;
int32_t gHeight = 0;
int32_t gPolls = 0;

} // namespace

FAKE_EXPORT int32_t d_Initialize(int32_t handle)
{
    Record("Initialize(%d)", handle);
    return 1;
}

FAKE_EXPORT int32_t d_Finalize()
{
    Record("Finalize");
    return 1;
}

FAKE_EXPORT int32_t d_SetupCCD(int32_t flag)
{
    Record("SetupCCD(%d)", flag);
    return 1;
}

FAKE_EXPORT int32_t d_GetOK()
{
    Record("GetOK");
    return 1;
}

// Sizes are divided by 1000 with the remainder dropped, so 320000 x 240500 gives 320 x 240. The
// position and the binning are only logged and do not change the size.
FAKE_EXPORT int32_t d_Subframe(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning)
{
    Record("Subframe(%d,%d,%d,%d,%d)", x, y, width, height, binning);
    gWidth = width / 1000;
    gHeight = height / 1000;
    return 1;
}

// There is one window, so each slot gets the same answer.
FAKE_EXPORT int32_t d_GetWidth(int32_t slot)
{
    Record("GetWidth(%d)", slot);
    return gWidth;
}

FAKE_EXPORT int32_t d_GetHeight(int32_t slot)
{
    Record("GetHeight(%d)", slot);
    return gHeight;
}

FAKE_EXPORT int32_t d_BinningCount()
{
    Record("BinningCount");
    return 2;
}

FAKE_EXPORT const char* d_BinningName(int32_t index)
{
    Record("BinningName(%d)", index);
    // An index outside the two modes, negative ones included, gives null.
    return index == 0 ? "1x1" : index == 1 ? "2x2" : nullptr;
}

FAKE_EXPORT const char* d_GetName()
{
    Record("GetName");
    return "Old Camera";
}

FAKE_EXPORT const char* d_GetInfo()
{
    Record("GetInfo");
    return "old statistics";
}

FAKE_EXPORT int32_t d_GetTemperature()
{
    Record("GetTemperature");
    return 2500;
}

FAKE_EXPORT int32_t d_StartExposure(int32_t ms, int32_t light)
{
    Record("StartExposure(%d,%d)", ms, light);
    // Restarts the countdown whatever was left of the last exposure.
    gPolls = 2;
    return 1;
}

FAKE_EXPORT int32_t d_IsExposing()
{
    Record("IsExposing");
    // After a start the answers are 1, 1, 0. The counter keeps falling below zero, which still
    // answers 0 until the next start.
    return gPolls-- > 0 ? 1 : 0;
}

FAKE_EXPORT int32_t d_StartDownload()
{
    Record("StartDownload");
    return 1;
}

FAKE_EXPORT int32_t d_EndDownload(uint16_t*)
{
    Record("EndDownload");
    return 1;
}

// The buffer must hold gWidth x gHeight samples, and no size stamp is looked for. Row 2, column 3
// gets 204.
FAKE_EXPORT int32_t d_ReadImage(uint16_t* buffer)
{
    Record("ReadImage");
    for (int32_t r = 0; r < gHeight; ++r)
        for (int32_t c = 0; c < gWidth; ++c)
            buffer[r * gWidth + c] = static_cast<uint16_t>(1 + 100 * r + c);
    return 1;
}

// Leaves gPolls alone, so polls still due after an interrupt go on reporting an exposure.
FAKE_EXPORT int32_t d_InterruptExposure()
{
    Record("InterruptExposure");
    return 1;
}

FAKE_EXPORT int32_t d_MoveFrame(int32_t code)
{
    Record("MoveFrame(%d)", code);
    return 1;
}

FAKE_EXPORT int32_t d_IsColor()
{
    Record("IsColor");
    return 1;
}

FAKE_EXPORT int32_t d_SetTemperature(int32_t setpoint, int32_t power)
{
    Record("SetTemperature(%d,%d)", setpoint, power);
    return 1;
}

FAKE_EXPORT int32_t d_CameraMode(int32_t guide)
{
    Record("CameraMode(%d)", guide);
    return 1;
}
