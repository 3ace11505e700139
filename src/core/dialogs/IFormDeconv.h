#pragma once

#include "vcl/ModalResult.h"

namespace ov {

class TAstroDocument;

// The iterative deconvolution dialog as the deconvolution command reaches it
// (installed through vcl::TFormFactory<IFormDeconv>): each Execute makes the
// dialog on Document, shows it modally and releases it. Its runs push their
// undo levels (DeconvRan) and leave the history text (DeconvHistoryText,
// DeconvEngine.h) for the command.
class IFormDeconv
{
public:
    virtual ~IFormDeconv() = default;

    virtual vcl::TModalResult Execute(TAstroDocument* document) = 0;
};

} // namespace ov
