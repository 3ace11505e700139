#pragma once

#include "vcl/ModalResult.h"
#include "vcl/TRect.h"

#include <string>

namespace ov {

// The rectangle dialog as a recorded operation reaches it (made for one use
// through vcl::TFormFactory<IFormRectangle>): four corners X1, Y1 (Left,
// Top) and X2, Y2 (Right, Bottom), preset by the caller.
class IFormRectangle
{
public:
    virtual ~IFormRectangle() = default;

    // Shows Rect under Caption; the corners as the user left them are in
    // Rect whatever the result.
    virtual vcl::TModalResult Execute(const std::string& caption, TRect& rect) = 0;
};

} // namespace ov
