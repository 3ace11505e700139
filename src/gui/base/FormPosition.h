#pragma once

namespace ov {

class TOVOptions;

namespace vcl {
class TForm;
}

// The position shared by dialogs that open one after another
// (TOVOptions::DialogTop, DialogLeft): SaveFormPos takes the form's top and
// left, RestoreFormPos moves the form there.
void SaveFormPos(TOVOptions& options, const vcl::TForm& form);
void RestoreFormPos(const TOVOptions& options, vcl::TForm& form);

} // namespace ov
