/*
 * Holds settings that belong to no single feature, along with two small methods that turn stored
 * values into something ready to use. Most rows are plain data read directly by other code. The
 * undo depth is different: it is stored once per build width and should be read through
 * UndoLevels(), which picks the right member and limits it. ApplyTaskbarStyle edits the creation
 * parameters of a window, so it has to be called before that window is created.
 */
#pragma once

#include "base/options/OptionsField.h"
#include "platform/Processor.h"
#include "vcl/TCreateParams.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov {

// Section MiscOptions of the options file, one row per field in key order.
#define OV_MISC_OPTIONS_FIELDS(FIELD)                                                                        \
    FIELD(bool, PermitSSE, platform::SSESupported())                                                         \
    FIELD(bool, PermitMT, true)                                                                              \
    FIELD(bool, BigFonts, true)                                                                              \
    FIELD(bool, BatchSaveStars, false)                                                                       \
    FIELD(bool, LinearPhotometry, false)                                                                     \
    FIELD(bool, FirstExecution, true)                                                                        \
    FIELD(bool, MinimizeOnTaskbar, false)                                                                    \
    FIELD(bool, SkinPages, true)                                                                             \
    FIELD(bool, SkinControls, true)                                                                          \
    FIELD(bool, BlackBorder, false)                                                                          \
    FIELD(bool, RememberTheme, false)                                                                        \
    FIELD(bool, ZoomWithWheel, false)                                                                        \
    FIELD(bool, ZoomWithCTRL, true)                                                                          \
    FIELD(bool, CoordsHMS, true)                                                                             \
    FIELD(bool, CoordsDegrees, false)                                                                        \
    FIELD(bool, ScriptCLS, true)                                                                             \
    FIELD(bool, GuideOnTop, false)                                                                           \
    FIELD(double, ADUTestPhotometry, 10000.0)                                                                \
    FIELD(double, DesktopBrightness, 70.0)                                                                   \
    FIELD(double, WindowBrightness, 80.0)                                                                    \
    FIELD(int32_t, UndoLevels32, 1)                                                                          \
    FIELD(int32_t, UndoLevels64, 5)                                                                          \
    FIELD(int32_t, DefaultAnnotation, 0)                                                                     \
    FIELD(int32_t, ScriptTheme, 0)                                                                           \
    FIELD(int32_t, ReportFontDelta, 0)                                                                       \
    FIELD(int32_t, HeaderFontDelta, 0)                                                                       \
    FIELD(int32_t, StatisticsFontDelta, 0)                                                                   \
    FIELD(int32_t, PreprocFontDelta, 0)                                                                      \
    FIELD(int32_t, LastTheme, 0)                                                                             \
    FIELD(int32_t, IconsMode, 0)                                                                             \
    FIELD(int32_t, ButtonsMode, 0)                                                                           \
    FIELD(std::string, LastPalette, "")

// Program-wide switches.
class TMiscOptions
{
public:
    static constexpr std::string_view ClassName = "TMiscOptions";
    // The default of PermitSSE is a processor query rather than a constant, so it can differ
    // between machines; the other defaults are fixed. UndoLevels32 and UndoLevels64 are both kept,
    // so a 32-bit and a 64-bit build can use one options file without overwriting each other's
    // choice. ZoomWithCTRL doesn't switch wheel zooming on or off: TOVOptions::WheelZooms uses it
    // to decide whether Ctrl alone or Ctrl with Alt zooms.
    OV_MISC_OPTIONS_FIELDS(OV_OPTIONS_MEMBER)

    static std::span<const TOptionsField<TMiscOptions>> Fields();

    // Gives a form its own task-bar button (WS_EX_APPWINDOW) when
    // MinimizeOnTaskbar is on; otherwise leaves Params as they are.
    void ApplyTaskbarStyle(vcl::TCreateParams& params) const;

    // Lower limit for UndoLevels(): a stored 0 or -3 gives 1. It must not exceed kMaxUndoLevels,
    // because std::clamp has undefined behaviour when its bounds are reversed. Both limits are
    // int32_t like the stored fields, since std::clamp deduces a single type from its three
    // arguments.
    static constexpr int32_t kMinUndoLevels = 1;
    // Upper limit: a stored 25 gives 10. The stored member itself isn't changed, so the 25 is
    // still there when the options are saved.
    static constexpr int32_t kMaxUndoLevels = 10;

    // The undo depth of documents: UndoLevels64 in the 64-bit build,
    // UndoLevels32 in the 32-bit build, within 1..10.
    int32_t UndoLevels() const;
};

} // namespace ov
