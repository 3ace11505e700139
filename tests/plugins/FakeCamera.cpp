// A camera plug-in of the current interface for the tests. Its window is
// width/1000 x height/1000 pixels; whole-image reads write 1 + 100 row +
// column, line reads 1 + 100 line + column, fast exposures 7 + 100 row +
// column and guide exposures 9 + 100 row + column, each sized by the stamp
// the caller wrote. Extension commands 90 to 98 steer it (below), so that the
// tests can steer it through the plug-in host as well. Built with
// FAKE_PRIMARY it lacks "ccd_secondary", so that its colour planes are
// selected through the wheel relay.

#include "FakeCall.h"
#include "devices/CameraPluginAbi.h"

#include <csignal>
#include <cstdint>
#include <type_traits>
#include <unistd.h>

namespace {

// Every export logs its call through Record, except that ccd_extcommand logs only codes it does
// not handle, and most then answer from the variables here. The window calls set the sizes, which
// the reads and line downloads use to shape their pixels, while ccd_extcommand changes the
// answers. Index 0 is the main window and index 1 the guide window. Nothing but gLine is reset by
// ccd_initialize, so a setting made by one test holds for the next one in the same loaded library.
int32_t gWidth[2] = {0, 0};
int32_t gHeight[2] = {0, 0};
int32_t gExposing = 0;
int32_t gBlockMode = 1;
int32_t gFamily = 4;
int32_t gFastResult = 1;
int32_t gStartResult = 1;
int32_t gStopResult = 1;
int32_t gWidthOverride = 0;
// The row the next ccd_readline writes; ccd_initialize and ccd_startdownload set it back to 0.
int32_t gLine = 0;

// The size the caller's stamp gives, else the main window's.
void StampedSize(const uint16_t* buffer, int32_t& width, int32_t& height)
{
    // The stamp is looked for in samples 2 and 3, so the buffer needs at least four samples even
    // when the window is smaller.
    if (buffer[2] == 0xDEAD && buffer[3] == 0xBEEF) {
        width = buffer[0];
        height = buffer[1];
    } else {
        width = gWidth[0];
        height = gHeight[0];
    }
}

// Values are cut to 16 bits: with base 1, row 656, column 0 gives 65601, stored as 65. Samples are
// unique only up to 100 columns, since column 100 of row 0 equals column 0 of row 1.
void Fill(uint16_t* buffer, int32_t base)
{
    int32_t width = 0;
    int32_t height = 0;
    // The size must be read before the loop, because the first pixels overwrite the stamp. A
    // caller that reuses the buffer has to stamp it again, or the next read falls back to the main
    // window's size.
    StampedSize(buffer, width, height);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            buffer[r * width + c] = static_cast<uint16_t>(base + 100 * r + c);
}

// Sets the size of one window by whole division: 640000 x 480000 gives 640 x 480, and 1999 gives
// 1. An override replaces the width alone, so with 100 the same window becomes 100 x 480. It is
// applied here and not when the size is read, so windows already set keep their width.
int32_t Window(int32_t slot, int32_t width, int32_t height)
{
    gWidth[slot] = gWidthOverride > 0 ? gWidthOverride : width / 1000;
    gHeight[slot] = height / 1000;
    return 1;
}

} // namespace

FAKE_EXPORT int32_t ccd_initialize(int32_t handle)
{
    Record("initialize(%d)", handle);
    gLine = 0;
    return 1;
}

// The answer depends on the flag: 1 gives 11.
FAKE_EXPORT int32_t ccd_showdialog(int32_t flag)
{
    Record("showdialog(%d)", flag);
    return 10 + flag;
}

FAKE_EXPORT int32_t ccd_finalize()
{
    Record("finalize");
    return 1;
}

FAKE_EXPORT int32_t ccd_windowmode(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning)
{
    Record("windowmode(%d,%d,%d,%d,%d)", x, y, width, height, binning);
    return Window(0, width, height);
}

FAKE_EXPORT int32_t ccd_guidewindowmode(int32_t x, int32_t y, int32_t width, int32_t height, int32_t binning)
{
    Record("guidewindowmode(%d,%d,%d,%d,%d)", x, y, width, height, binning);
    return Window(1, width, height);
}

FAKE_EXPORT int32_t ccd_getfocusmodes()
{
    Record("getfocusmodes");
    return 2;
}

FAKE_EXPORT const char* ccd_gethint(int32_t mode)
{
    // One buffer serves all calls, so a returned hint is valid only until the next call overwrites
    // it.
    static char hint[32];
    Record("gethint(%d)", mode);
    std::snprintf(hint, sizeof hint, "hint %d", mode);
    return hint;
}

// The degree sign in Latin-1, as an older driver would write it.
FAKE_EXPORT const char* ccd_gettitle()
{
    Record("gettitle");
    return "Fake Camera \xB0";
}

FAKE_EXPORT const char* ccd_getstatistics()
{
    Record("getstatistics");
    // Here the degree sign is the two UTF-8 bytes C2 B0, unlike the single byte in ccd_gettitle,
    // so a caller meets both encodings.
    return "-12.3\xC2\xB0  40%";
}

FAKE_EXPORT int32_t ccd_gettemperature()
{
    Record("gettemperature");
    return -12345;
}

FAKE_EXPORT int32_t ccd_getwidth(int32_t slot)
{
    Record("getwidth(%d)", slot);
    // The mask keeps the index inside the two slots: 2 reads slot 0 and -1 reads slot 1. The log
    // still shows the slot as it was passed.
    return gWidth[slot & 1];
}

FAKE_EXPORT int32_t ccd_getheight(int32_t slot)
{
    Record("getheight(%d)", slot);
    return gHeight[slot & 1];
}

FAKE_EXPORT int32_t ccd_getok()
{
    Record("getok");
    return 1;
}

FAKE_EXPORT int32_t ccd_startdownload()
{
    Record("startdownload");
    // Without this a second line download would go on from the row where the last one ended.
    gLine = 0;
    return 1;
}

FAKE_EXPORT int32_t ccd_enddownload(uint16_t*)
{
    Record("enddownload");
    return 1;
}

FAKE_EXPORT int32_t ccd_readimage(uint16_t* buffer)
{
    Record("readimage");
    Fill(buffer, 1);
    return 1;
}

// Starting does not change what ccd_exposing answers; that follows extension command 92 alone.
FAKE_EXPORT int32_t ccd_startexposure(int32_t ms, int32_t light)
{
    Record("startexposure(%d,%d)", ms, light);
    return gStartResult;
}

FAKE_EXPORT int32_t ccd_stopexposure()
{
    Record("stopexposure");
    return gStopResult;
}

FAKE_EXPORT int32_t ccd_exposing()
{
    Record("exposing");
    return gExposing;
}

FAKE_EXPORT int32_t ccd_modifywindow(int32_t dx, int32_t dy, int32_t c, int32_t d, int32_t e)
{
    Record("modifywindow(%d,%d,%d,%d,%d)", dx, dy, c, d, e);
    return 1;
}

// The null in the fourth place ends the list, and the text after it shows up only in a caller that
// reads past that end. All eight pointers are written, so none may be null.
FAKE_EXPORT int32_t ccd_getmodes(const char** m0, const char** m1, const char** m2, const char** m3,
                                 const char** m4, const char** m5, const char** m6, const char** m7)
{
    Record("getmodes");
    *m0 = "Mode A";
    *m1 = "Mode B";
    *m2 = "Mode C";
    *m3 = nullptr;
    *m4 = "after the end";
    *m5 = *m6 = *m7 = nullptr;
    return 1;
}

FAKE_EXPORT int32_t ccd_getblockmode()
{
    Record("getblockmode");
    return gBlockMode;
}

#ifndef FAKE_NO_READLINE
// Writes one row as wide as the main window and ignores any stamp, so the line must hold gWidth[0]
// samples. With gLine at 2, column 3 gets 204. The row count is not checked against the height.
FAKE_EXPORT int32_t ccd_readline(uint16_t* line)
{
    Record("readline");
    for (int32_t c = 0; c < gWidth[0]; ++c)
        line[c] = static_cast<uint16_t>(1 + 100 * gLine + c);
    ++gLine;
    return 1;
}
#endif

FAKE_EXPORT int32_t ccd_endexposure()
{
    Record("endexposure");
    return 1;
}

FAKE_EXPORT intptr_t ccd_telescope(int32_t code, int32_t argument)
{
    Record("telescope(%d,%d)", code, argument);
    if (code == 0) return 1;
    if (code == 1) return reinterpret_cast<intptr_t>("Fake relays");
    // Active optics: present, centred at once, at x -0.5 and y +0.5.
    if (code == 12 && argument >= 1 && argument <= 3) return 1;
    // The value is 0x83000400, which is negative as int32_t and keeps its sign when widened to
    // intptr_t.
    if (code == 12 && argument == 4) return static_cast<int32_t>(0x80000000u | (3072u << 14) | 1024u);
    // A relay that takes Argument ms.
    if (code == 13) usleep(static_cast<useconds_t>(argument) * 1000);
    // Code 13 also ends here after its sleep, so 13 with 250 returns 13250 about 250 ms later.
    // Code 12 with an argument outside 1 to 4 does too: 5 gives 12005.
    return code * 1000 + argument;
}

// The return type is wide enough for a pointer because code 1 answers with the address of a text;
// the other codes answer with plain numbers, such as 2003 for code 2 with 3.
FAKE_EXPORT intptr_t ccd_filterwheel(int32_t code, int32_t argument)
{
    Record("filterwheel(%d,%d)", code, argument);
    if (code == 0) return 5;
    if (code == 1) return reinterpret_cast<intptr_t>("Fake wheel");
    return code * 1000 + argument;
}

FAKE_EXPORT int32_t ccd_fastexposure(int32_t ms, int32_t light, uint16_t* buffer)
{
    Record("fastexposure(%d,%d)", ms, light);
    // A refused exposure leaves the buffer and its stamp untouched. Any nonzero setting counts as
    // success and is answered with 1, not with the setting itself.
    if (!gFastResult) return 0;
    Fill(buffer, 7);
    return 1;
}

FAKE_EXPORT int32_t ccd_autoguideexposure(int32_t ms, int32_t light, uint16_t* buffer)
{
    Record("autoguideexposure(%d,%d)", ms, light);
    // Shares its setting with ccd_fastexposure, so command 95 makes both fail together.
    if (!gFastResult) return 0;
    Fill(buffer, 9);
    return 1;
}

FAKE_EXPORT int32_t ccd_setselfguiderows(int32_t, int32_t)
{
    Record("setselfguiderows");
    return 1;
}

#ifdef FAKE_GETFAMILY
// This build exports ccd_getfamily in place of ccd_getinfo and its answer is fixed, so command 94
// has no effect on it.
FAKE_EXPORT int32_t ccd_getfamily()
{
    Record("getfamily");
    return 5;
}
#else
FAKE_EXPORT int32_t ccd_getinfo()
{
    Record("getinfo");
    return gFamily;
}
#endif

FAKE_EXPORT int32_t ccd_guiversion(int32_t version)
{
    Record("guiversion(%d)", version);
    return 1;
}

// 90 sleeps Argument ms, 91 kills the process, 92 sets the exposing
// answer, 93 the block mode, 94 the family, 95 the fast-exposure result,
// 96 the start answer, 97 the stop answer, 98 the width of the windows set
// from then on (0: from the window).
FAKE_EXPORT int32_t ccd_extcommand(int32_t code, int32_t argument)
{
    switch (code) {
    case 90:
        usleep(static_cast<useconds_t>(argument) * 1000);
        return 1;
    case 91:
        // SIGKILL cannot be caught, so the process that loaded the plug-in ends without any
        // cleanup.
        kill(getpid(), SIGKILL);
        return 0;
    case 92:
        gExposing = argument;
        return 1;
    case 93:
        gBlockMode = argument;
        return 1;
    case 94:
        gFamily = argument;
        return 1;
    case 95:
        gFastResult = argument;
        return 1;
    case 96:
        gStartResult = argument;
        return 1;
    case 97:
        gStopResult = argument;
        return 1;
    case 98:
        gWidthOverride = argument;
        return 1;
    default:
        // Only unhandled codes reach the log, so steering the fake does not disturb the calls a
        // test compares. The sum shows that both arguments arrived: 5 with 7 gives 12.
        Record("extcommand(%d,%d)", code, argument);
        return code + argument;
    }
}

// The date is exact in binary, so a test can compare it for equality.
FAKE_EXPORT int32_t ccd_laststartjdmod(double* jd)
{
    Record("laststartjdmod");
    *jd = 60000.25;
    return 1;
}

FAKE_EXPORT int32_t ccd_settemperature(int32_t setpoint, int32_t power)
{
    Record("settemperature(%d,%d)", setpoint, power);
    return 1;
}

#ifndef FAKE_PRIMARY
FAKE_EXPORT int32_t ccd_secondary(int32_t guide)
{
    Record("secondary(%d)", guide);
    return 1;
}
#endif

FAKE_EXPORT int32_t ccd_getgain()
{
    Record("getgain");
    return 12500;
}

FAKE_EXPORT int32_t ccd_getoffset()
{
    Record("getoffset");
    return 300000;
}

// The value is only logged; ccd_getgain goes on answering 12500.
FAKE_EXPORT int32_t ccd_setgain(int32_t value)
{
    Record("setgain(%d)", value);
    return 1;
}

FAKE_EXPORT int32_t ccd_setoffset(int32_t value)
{
    Record("setoffset(%d)", value);
    return 1;
}

// The fake is written against the interface the program binds.
#define FAKE_SIGNATURE(function, type) static_assert(std::is_same_v<decltype(&function), type>, #function)
// The types must match exactly in result and parameters, so a changed signature on either side
// stops the build instead of failing in a call through a wrong pointer type.
FAKE_SIGNATURE(ccd_initialize, CcdInitializeFn);
FAKE_SIGNATURE(ccd_showdialog, CcdShowDialogFn);
FAKE_SIGNATURE(ccd_finalize, CcdNoArgFn);
FAKE_SIGNATURE(ccd_windowmode, CcdWindowModeFn);
FAKE_SIGNATURE(ccd_guidewindowmode, CcdWindowModeFn);
FAKE_SIGNATURE(ccd_getfocusmodes, CcdNoArgFn);
FAKE_SIGNATURE(ccd_gethint, CcdHintFn);
FAKE_SIGNATURE(ccd_gettitle, CcdTextFn);
FAKE_SIGNATURE(ccd_getstatistics, CcdTextFn);
FAKE_SIGNATURE(ccd_gettemperature, CcdNoArgFn);
FAKE_SIGNATURE(ccd_getwidth, CcdSlotSizeFn);
FAKE_SIGNATURE(ccd_getok, CcdNoArgFn);
FAKE_SIGNATURE(ccd_startdownload, CcdNoArgFn);
FAKE_SIGNATURE(ccd_enddownload, CcdBufferFn);
FAKE_SIGNATURE(ccd_readimage, CcdBufferFn);
FAKE_SIGNATURE(ccd_startexposure, CcdStartExposureFn);
FAKE_SIGNATURE(ccd_exposing, CcdNoArgFn);
FAKE_SIGNATURE(ccd_modifywindow, CcdModifyWindowFn);
FAKE_SIGNATURE(ccd_getmodes, CcdGetModesFn);
FAKE_SIGNATURE(ccd_telescope, CcdRelayFn);
FAKE_SIGNATURE(ccd_filterwheel, CcdRelayFn);
FAKE_SIGNATURE(ccd_fastexposure, CcdBufferExposureFn);
FAKE_SIGNATURE(ccd_autoguideexposure, CcdBufferExposureFn);
FAKE_SIGNATURE(ccd_guiversion, CcdIntFn);
FAKE_SIGNATURE(ccd_extcommand, CcdTwoIntFn);
FAKE_SIGNATURE(ccd_laststartjdmod, CcdJulianFn);
FAKE_SIGNATURE(ccd_settemperature, CcdTwoIntFn);
#ifndef FAKE_PRIMARY
// Needs the same condition as the function, which does not exist in a FAKE_PRIMARY build.
FAKE_SIGNATURE(ccd_secondary, CcdIntFn);
#endif
FAKE_SIGNATURE(ccd_setgain, CcdIntFn);
