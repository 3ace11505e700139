#pragma once

#include <cstdint>

namespace ov {

class TAstroDocument;

// How a docked tool window's size button acts: toggling the maximised state
// (zoom, 3-D, histogram), or between the design size and a large size
// (header, statistics, history), which have no maximised state.
enum class TToolSizeStep : uint8_t
{
    Maximize,
    Large
};

// What differs between the docked tool-window classes. The large size is
// measured in caption-panel heights h: W0 = WidthPerH * h + WidthAdd and
// H0 = HeightPerH * h + HeightAdd.
struct TToolWindowValues
{
    const char* CaptionTag; // untranslated
    int32_t DX;
    int32_t DY;
    TToolSizeStep SizeStep;
    int32_t WidthPerH = 0;
    int32_t WidthAdd = 0;
    int32_t HeightPerH = 0;
    int32_t HeightAdd = 0;

    int32_t LargeWidth(int32_t h) const { return WidthPerH * h + WidthAdd; }
    int32_t LargeHeight(int32_t h) const { return HeightPerH * h + HeightAdd; }
};

inline constexpr TToolWindowValues kZoomWindowValues{"Local zoom", -10, 111, TToolSizeStep::Maximize};
inline constexpr TToolWindowValues kHeaderWindowValues{
    "FITS Header", -10, 71, TToolSizeStep::Large, 27, 8, 24, 2};
inline constexpr TToolWindowValues kStatisticsWindowValues{"Statistics", -25, 71, TToolSizeStep::Large,
                                                           17,           0,   13, -9};
inline constexpr TToolWindowValues kView3dWindowValues{"3D", -10, 91, TToolSizeStep::Maximize};
inline constexpr TToolWindowValues kHistogramWindowValues{"Histogram", -10, 131, TToolSizeStep::Maximize};
inline constexpr TToolWindowValues kHistoryWindowValues{"History", -10, 51, TToolSizeStep::Large,
                                                        19,        0,   22, 2};

// What one tool-window class keeps for the whole run: the size the last
// deactivated window had (applied to each new one) and, for the classes with
// a large size, the size a new window was designed with (0 until known).
struct TToolWindowSizes
{
    int32_t SavedWidth = 0;
    int32_t SavedHeight = 0;
    int32_t DesignWidth = 0;
    int32_t DesignHeight = 0;
};

// The size step of a window with a large size: Large toggles, except that a
// window already at least W0 x H0 goes back to its design size.
struct TLargeSizeStep
{
    bool Large;
    int32_t Width;
    int32_t Height;
};
TLargeSizeStep LargeSizeStep(bool large, int32_t width, int32_t height, int32_t w0, int32_t h0,
                             const TToolWindowSizes& sizes);

// Whether SetDocument(Document, Force) takes Document: not while pinned to
// another document, and not for the window's own document unless Force
// (windows without Force pass false).
bool ToolWindowTakesDocument(bool pinned, const TAstroDocument* shown, const TAstroDocument* document,
                             bool force);

// After the pin button toggled the pin: the document an unpinned window
// switches to (the active one when it differs from its own), else null
// (the caption only follows the new pin).
TAstroDocument* DocumentAfterPinToggle(bool pinned, const TAstroDocument* shown, TAstroDocument* active);

// A list's first shown entry scrolled by Step, within 0..max(Count - 1, 0).
int32_t ScrolledOffset(int32_t offset, int32_t step, int32_t count);

// The main window moved: every docked tool window follows it.
void NotifyToolWindowsMoved();

} // namespace ov
