/*
 * Common steps around the modal commands: testing the document, asking for a pixel, applying an
 * alignment and staggering text windows.
 */
#include "app/commands/ModalCommandSupport.h"

#include "app/commands/TOVMasterLiveFilter.h"
#include "base/Random.h"
#include "base/history/THistoryList.h"
#include "dialogs/IFormAlign.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "ui/AskPrompts.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>

namespace ov {

// The order matters: ResolveDocument may fill in the pointer, and only after it succeeds is the
// document asked for its colour.
bool ResolveColorDocument(TAstroDocument*& document)
{
    return ResolveDocument(document) && !TOVMasterLiveFilter::IsBusy() && document->IsColor();
}

bool AskPixel(TAskTwoSetup& ask, int32_t& x, int32_t& y)
{
    ask.Minimum1 = 0;
    ask.Minimum2 = 0;
    ask.Start1 = 0;
    ask.Start2 = 0;
    ask.Step1 = 1;
    ask.Step2 = 1;
    ask.Remember = true;
    double ax = 0;
    double ay = 0;
    if (!AskPrompts().AskTwo(ask, ax, ay)) return false;
    // Reached only after OK, so on Cancel the caller's x and y keep their values.
    x = RoundClamped(ax);
    y = RoundClamped(ay);
    return true;
}

void ApplyPairAlignment(TAstroDocument& document, const TAstroDocument& reference, IFormAlign& form)
{
    constexpr uint8_t kAlignCode = 69;
    // Taken before the transform, so that the undo level holds the pixels as they were.
    document.PrepareUndo();
    document.SetOutsideValue();
    form.ApplyAlignment(document);
    document.ImageChanged();
    std::array<double, 9> values{};
    // Slot 0 holds the method, slots 1 to 8 the dialog's parameters.
    values[0] = form.Method();
    const std::array<double, 8> parameters = form.Parameters();
    std::copy(parameters.begin(), parameters.end(), values.begin() + 1);
    document.History().AddFilterTextParams(kAlignCode, document.Image->HasActiveMask(),
                                           reference.GetFileName(), values, 8);
    document.NotifyHistoryWindows();
}

int32_t TextWindowStagger()
{
    double u = 0;
    RandomUniforms(&u, 1);
    // Truncation turns 0.57 into 5; the clamp keeps a draw of exactly 1.0 at 9.
    return std::clamp(static_cast<int32_t>(u * 10), 0, 9);
}

} // namespace ov
