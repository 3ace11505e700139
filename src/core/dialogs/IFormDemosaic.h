#pragma once

#include "vcl/ModalResult.h"

#include <array>

namespace ov {

class TAImage;
class TAstroDocument;
class TDemosaicSettings;

// The demosaic dialog as the demosaic command and a recorded operation reach
// it (made once through vcl::TFormFactory<IFormDemosaic>).
class IFormDemosaic
{
public:
    virtual ~IFormDemosaic() = default;

    // Shows the dialog without an image, only to choose the settings.
    virtual vcl::TModalResult ExecuteForOptions() = 0;
    // Pattern, algorithm (from 1), saturation, hot pixels, white-balance mode
    // (from 1), bias mode (from 1), X-Trans choice.
    virtual std::array<double, 7> GetSettings() const = 0;

    // Shows the dialog modally on Document's raw frame (owner the main
    // window).
    virtual vcl::TModalResult Execute(TAstroDocument* document) = 0;
    // The choices the dialog holds; the command runs the chain on them.
    virtual TDemosaicSettings& Settings() = 0;
    // The preview's display levels onto the result.
    virtual void CopyPreviewLevels(TAImage& result) const = 0;
};

} // namespace ov
