/*
 * Maps the mouse mode, the mask tool and what lies under the pointer to a drag tool or a cursor,
 * and builds the status texts for the pointer's position. The functions keep no state of their
 * own: FormatSkyPosition reads the global options, and MergeStatusTexts keeps its column in a
 * length that the caller holds between calls.
 */
#include "documents/view/ChildMouse.h"

#include "base/SexagesimalTexts.h"
#include "base/options/TOVOptions.h"
#include "base/stars/TStarItem.h"
#include "documents/view/uDragger.h"
#include "vcl/Format.h"

#include <algorithm>
#include <cstdlib>

namespace ov {

namespace {

constexpr int32_t kMaskRectangle = 0;
constexpr int32_t kMaskPath = 2;
constexpr int32_t kMaskFill = 3;
constexpr int32_t kMaskValue = 4;
constexpr int32_t kMaskMove = 5;
constexpr int32_t kMaskBrush = 6;

} // namespace

int32_t LeftPressTool(const TLeftPress& press)
{
    switch (press.MouseMode) {
    case 1:
        return kDraggerLine;
    case 2:
        return press.AnnotationSelected ? kDraggerAnnotate : -1;
    case 3:
        switch (press.MaskTool) {
        case kMaskMove:
            return press.MaskSelected ? kDraggerMaskMove : -1;
        case kMaskPath:
            return kDraggerMaskPath;
        case kMaskFill:
        case kMaskValue:
            return kDraggerMaskFillPick;
        case kMaskBrush:
            return kDraggerMaskBrush;
        default:
            break;
        }
        break;
    default:
        break;
    }
    // Reached in normal mode and also by the rectangle and ellipse mask tools. Ctrl moves the
    // rectangle only if there is one; otherwise a new one is started.
    return press.RectSelection && press.Ctrl ? kDraggerRectMove : kDraggerRect;
}

int32_t MaskToolCursor(int32_t maskTool)
{
    // Rectangle, ellipse, path, fill, value, move, brush.
    static constexpr int32_t kCursors[] = {7, 8, 11, 9, 12, 10, kCursorNone};
    // Keeps the index inside the table; an unknown tool gets the rectangle's cursor.
    if (maskTool < kMaskRectangle || maskTool > kMaskBrush) return kCursors[kMaskRectangle];
    return kCursors[maskTool];
}

int32_t HoverCursor(const THover& hover)
{
    if (!hover.Active) return 0;
    if (hover.MouseMode == 3) {
        if (hover.MaskTool == kMaskMove && hover.MaskSelected) return kCursorSizeAll;
        return MaskToolCursor(hover.MaskTool);
    }
    // In annotation mode an annotation takes precedence over a star at the same place.
    if (hover.MouseMode == 2 && hover.Annotation) return -21;
    return hover.Star ? 6 : 5;
}

std::string FormatSkyPosition(double ra, double dec)
{
    const TMiscOptions& misc = GlobalOptions.Misc;
    std::string text;
    if (misc.CoordsDegrees) text = vcl::Format("%s %s   ", {FloatText9(ra), SignedFloatText10(dec)});
    // With neither option set the sexagesimal form is used, so the text is never left without a
    // position.
    if (misc.CoordsHMS || !misc.CoordsDegrees) text += vcl::Format("%s %s", {RAToText(ra), DecToText(dec)});
    return text;
}

std::string PixelInfoText(int32_t x, int32_t y, const std::string& label, const std::string& value)
{
    return vcl::Format("X = %-4d  Y = %-4d  %s = %-4s", {x, y, label, value});
}

std::string StarInfoText(const TStarItem& star, bool calibrated)
{
    std::string text;
    if (calibrated || star.HasMag) text += vcl::Format("Mag = %-5.3f   ", {star.Mag});
    if (star.HasColorIndex()) text += vcl::Format("B-V = %-5.3f   ", {static_cast<double>(star.BV)});
    text += vcl::Format("ADU = %.9g   FWHM = %3.1f  %3.2f        ",
                        {star.Flux, static_cast<double>(star.FWHM), static_cast<double>(star.Roundness)});
    return text;
}

void MergeStatusTexts(std::string& hint, std::string& status, int32_t& statusLength)
{
    const int32_t length = static_cast<int32_t>(hint.size());
    // A change of one or two characters keeps the old column. With a stored length of 20 the
    // status starts at 24; a hint of 19 gets 2 + 3 spaces and one of 22 gets 2, so both still
    // reach 24. The stored length stays unchanged then, so that small changes cannot add up to a
    // drift.
    if (std::abs(length - statusLength) > 2 || length == statusLength) {
        statusLength = length;
        hint += "    " + status;
    } else {
        hint += "  " + std::string(static_cast<size_t>(std::max(statusLength - length + 2, 0)), ' ') + status;
    }
    status.clear();
}

} // namespace ov
