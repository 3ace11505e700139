#pragma once

#include "base/options/TAutosaver.h"

#include <string_view>

namespace ov {

namespace vcl {
class TCustomForm;
}

// The windows' half of the control-state store: the controls of a form whose
// Tag is AutosaveTag, named by their Qt object names (the form's too).
//
//   RestoreForm(GlobalAutosaver, *this);   // when the dialog is created
//   StoreForm(GlobalAutosaver, *this);     // when it is confirmed
//
// Values by control: edits (TEdit, so TNumEdit too) their text; check boxes
// and radio buttons (TCheckBox, TMyChkBox, TMyRadButton) "1" or "0"; list
// boxes, combo boxes and radio groups the chosen item's index (-1: none).

// Records every tagged control of Form, in creation order. A control name
// that cannot be an identifier raises EOrvetica("EncodeIden") at that
// control; the controls before it stay recorded.
void StoreForm(TAutosaver& store, const vcl::TCustomForm& form);

// Applies every recorded line of Form to its controls. Lines of other forms
// or of another shape are passed over, and so is a line whose control fails
// to take its value.
void RestoreForm(const TAutosaver& store, vcl::TCustomForm& form);

// Sets the first tagged control of Form called ControlName (upper case) that
// can hold a value. An edit takes Value as its text; for the others an empty
// Value changes nothing, any other is read as an integer (0 when it is none).
// Check states are set through SetChecked, so OnClick fires as for a click.
void ApplyValue(vcl::TCustomForm& form, std::string_view controlName, std::string_view value);

} // namespace ov
