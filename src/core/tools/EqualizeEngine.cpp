/*
 * Applies the levels chosen in a range dialog to one image or, in equalize mode, to the open
 * images together, and can take them back. Start binds the image and must come first. Preview
 * stores the display states once, then sets the curve kind and the levels; Ok previews only while
 * Changed is set, and Cancel restores by the same path. Without a command slot for
 * IOVMasterImages, equalize mode falls back to the single image.
 */
#include "tools/EqualizeEngine.h"

#include "base/image/TAImage.h"
#include "documents/IOVMasterImages.h"
#include "documents/uAstroDoc.h"
#include "ui/CommandSlot.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

TEqualizeEngine::TIncrements TEqualizeEngine::Increments(const TValues& values)
{
    const double spread = std::clamp(std::fabs(values.Adu2 - values.Adu1), 0.01, 10000.0);
    // The span is rounded to a power of ten, so the steps follow it coarsely: 0 to 255 gives 1020,
    // then 1000, so d = 500 and the steps are 2.5 and 5.
    const double d = std::pow(10.0, RoundClamped(std::log10(spread * 4))) / 2;
    TIncrements steps{};
    steps.Adu1 = values.Adu1 >= 0 ? d / 200 : d / 100;
    steps.Adu2 = d / 100;
    steps.Perc2 = values.Perc2 <= 99.5 ? 0.1 : 0.05;
    steps.Sigma2 = values.Sigma2 <= 2 ? 0.1 : values.Sigma2 <= 10 ? 0.5 : 1.0;
    return steps;
}

void TEqualizeEngine::Start(TAstroDocument* document, bool equalize, TAImage& image,
                            std::function<void()> callback)
{
    document_ = document;
    image_ = &image;
    callback_ = std::move(callback);
    equalize_ = equalize;
    openingType_ = image.CurveKind();
    Changed = equalize;
    previewed_ = false;
}

void TEqualizeEngine::Preview(const TValues& values)
{
    if (image_ == nullptr) return;
    TAImage& image = *image_;
    const bool toAll = equalize_ && document_ != nullptr && CommandSlot<IOVMasterImages>() != nullptr;
    // Storing comes before SetCurveKind and happens once, so that Cancel returns to the state
    // before the first preview and not to one between two previews.
    if (!previewed_) {
        if (toAll)
            CommandSlot<IOVMasterImages>()->StoreDisplayAll();
        else
            image.SaveDisplay();
    }
    const int32_t type = PreviewType(values);
    image.SetCurveKind(type);
    switch (values.Method) {
    case Adu:
        image.SetLevels(static_cast<float>(values.Adu1), static_cast<float>(values.Adu2), type);
        break;
    case Percentage:
        image.SetLevelsByPercentile(values.Perc1, values.Perc2, type, 0);
        break;
    case Sigma:
        image.SetLevelsByPercentile(values.Sigma1, values.Sigma2, type, 1);
        break;
    }
    if (toAll) {
        document_->UpdateDisplay();
        if (values.Method == Adu)
            CommandSlot<IOVMasterImages>()->ApplyDisplayToAll(document_);
        else if (values.Method == Percentage)
            CommandSlot<IOVMasterImages>()->ApplyDisplayRangeToAll(document_, values.Perc1, values.Perc2,
                                                                   false);
        else
            CommandSlot<IOVMasterImages>()->ApplyDisplayRangeToAll(document_, values.Sigma1, values.Sigma2,
                                                                   true);
    } else if (callback_) {
        callback_();
    }
    Changed = false;
    previewed_ = true;
}

void TEqualizeEngine::Ok(const TValues& values)
{
    if (Changed) Preview(values);
}

void TEqualizeEngine::Cancel()
{
    // Without a preview no display state was stored, so there is nothing to restore.
    if (!previewed_ || image_ == nullptr) return;
    if (equalize_ && document_ != nullptr && CommandSlot<IOVMasterImages>() != nullptr) {
        CommandSlot<IOVMasterImages>()->RestoreDisplayAll();
        CommandSlot<IOVMasterImages>()->UpdateDisplayAll();
        return;
    }
    image_->RestoreDisplay();
    if (callback_) callback_();
}

} // namespace ov
