#pragma once

#include "vcl/ModalResult.h"

#include <array>

namespace ov {

// The demosaic dialog in its settings-only mode as a recorded operation
// reaches it (made once through vcl::TFormFactory<IFormDemosaic>).
class IFormDemosaic
{
public:
    virtual ~IFormDemosaic() = default;

    // Shows the dialog without an image, only to choose the settings.
    virtual vcl::TModalResult ExecuteForOptions() = 0;
    // Pattern, algorithm (from 1), saturation, hot pixels, white-balance mode
    // (from 1), bias mode (from 1), X-Trans choice.
    virtual std::array<double, 7> GetSettings() const = 0;
};

} // namespace ov
