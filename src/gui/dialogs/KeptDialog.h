#pragma once

#include "vcl/Application.h"
#include "vcl/TForm.h"

namespace ov {

class TAstroDocument;

// One use of a modal dialog that is kept for the run: centred over the main
// window the first time (Centred remembers it), its engine bound to Document
// while the dialog is shown, and let go afterwards.
template <class TEngine>
vcl::TModalResult ShowKeptDialog(vcl::TForm& form, TEngine& engine, TAstroDocument* document, bool& centred)
{
    if (!centred) {
        if (const QWidget* main = vcl::ApplicationMainWindow()) form.CenterOnForm(main);
        centred = true;
    }
    engine.Bind(document);
    const vcl::TModalResult result = form.ShowModal();
    engine.Bind(nullptr);
    return result;
}

} // namespace ov
