#pragma once

#include "vcl/ModalResult.h"
#include "vcl/TRect.h"

namespace ov {

class TAstroDocument;

// The rectangle dialog in the two modes the commands use, made for one use
// through vcl::TFormFactory<IFormRect> and released after it:
//
//   IFormRect* form = vcl::TFormFactory<IFormRect>::Ensure();
//   form->SetupRectangleMode(document, start);
//   if (form->ShowModal() == vcl::mrOk) document->SelectRect(...form->Values()...);
//   vcl::TFormFactory<IFormRect>::Release();
class IFormRect
{
public:
    virtual ~IFormRect() = default;

    // Four corners X1, Y1, X2, Y2 (Left, Top, Right, Bottom) on Document,
    // preset to Start; the dialog may show the rectangle on it.
    virtual void SetupRectangleMode(TAstroDocument* document, const TRect& start) = 0;
    // The two ends of a line on Document (X1, Y1 = Left, Top; X2, Y2 =
    // Right, Bottom), preset to Start; the dialog may show the line on it.
    virtual void SetupProfileMode(TAstroDocument* document, const TRect& start) = 0;
    virtual vcl::TModalResult ShowModal() = 0;
    // The four values as the user left them, in the order of the mode.
    virtual TRect Values() const = 0;
};

} // namespace ov
