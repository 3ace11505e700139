#pragma once

#include "vcl/ModalResult.h"

#include <array>

namespace ov {

class TAstroDocument;

// The fill dialog as a recorded operation reaches it (made for one use
// through vcl::TFormFactory<IFormFill>): value, noise, mode (1 overwrite, 2
// add, 3 subtract), the rectangle X1, Y1, X2, Y2 and "outside" (0/1).
class IFormFill
{
public:
    virtual ~IFormFill() = default;

    // Starts from Values (a stored step) instead of the dialog's own.
    virtual void SetParameters(const std::array<double, 8>& values) = 0;
    // Shows the dialog for the document (none: no image).
    virtual vcl::TModalResult Execute(TAstroDocument* document) = 0;
    virtual std::array<double, 8> GetParameters() const = 0;
};

} // namespace ov
