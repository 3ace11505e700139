#pragma once

#include "vcl/ModalResult.h"

namespace ov {

class TAstroDocument;

// The deconvolution kernel dialog as the deconvolution commands reach it
// (installed through vcl::TFormFactory<IFormConvDeconv>): each Execute makes
// the dialog for one modal run on Document, whose selection and stars "Get
// PSF" reads. mrOk stores the grid as the shared kernel; anything else leaves
// the kernel and the image as they were.
class IFormConvDeconv
{
public:
    virtual ~IFormConvDeconv() = default;

    virtual vcl::TModalResult Execute(TAstroDocument* document) = 0;
};

} // namespace ov
