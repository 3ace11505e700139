#include "devicewindows/GuideStatistics.h"

#include "base/NumericHelpers.h"
#include "devices/GuideHistory.h"
#include "platform/TextFileUTF8.h"
#include "vcl/MessageBoxes.h"

#include <algorithm>

namespace ov {

int32_t DraggedGraphOffset(int32_t pressX, int32_t nowX, int32_t graphZoom, int32_t pressOffset)
{
    // A zoom outside the menu's values must not divide by zero.
    const int32_t zoom = std::max(graphZoom, 1);
    return ClampInt((pressX - nowX) / zoom + pressOffset, -1, 10000);
}

double StepDeadBand(double pixels, int32_t direction)
{
    const double step = direction > 0 ? 0.01 : -0.01;
    return ClampReal(pixels + step, 0.05, 3.0);
}

std::string GuideLogClipboardText(const TGuideHistory& history)
{
    std::string text;
    for (const std::string& line : GuideHistoryToText(history)) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool SaveGuideLog(const TGuideHistory& history, const std::string& path)
{
    // The log is a plain text file, without a byte-order mark.
    if (platform::SaveStringListUTF8(path, GuideHistoryToText(history), false)) return true;
    vcl::ShowWriteErrorBox();
    return false;
}

} // namespace ov
