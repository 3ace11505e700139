#pragma once

#include "vcl/FormFactory.h"
#include "vcl/FormRegistry.h"
#include "vcl/TCustomForm.h"

#include <cstdint>
#include <memory>

namespace ov {

namespace vcl {
class TForm;
}
class TNumEdit;
class TXMButton;

// The pieces the small modal parameter dialogs share.

// Bounds, step, the value of a text that is no number, whole numbers only,
// least decimals shown.
void SetUpNumEdit(TNumEdit& edit, double minimum, double maximum, double increment, double errValue,
                  bool whole, int32_t decimals);

// A control in row Row (from 0) of a form laid out in rows RowHeight apart
// from 8 pixels down, Left from the left, Width wide, 4 pixels short of the
// row.
void PlaceRowControl(QWidget& widget, int32_t left, int32_t row, int32_t rowHeight, int32_t width);

// "OK" (default; OnClick set by the caller), "Cancel" (Esc, modal result
// cancel) and "Help" (the form's help context) in a row at Top of a form
// Width wide; the form gets its fixed size below them. Centred on the main
// window when shown.
void PlaceDialogButtons(vcl::TForm& form, TXMButton& ok, TXMButton& cancel, TXMButton& help, int32_t top,
                        int32_t width);

// Has vcl::TFormFactory<I> make the dialog T (through CreateForm, so its
// FormCreate runs).
template <class I, class T> void InstallDialogFactory()
{
    vcl::TFormFactory<I>::Install([] { return std::unique_ptr<I>(vcl::CreateForm<T>(nullptr)); });
}

} // namespace ov
