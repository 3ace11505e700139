#pragma once

#include "vcl/Events.h"
#include "vcl/TComponent.h"

#include <string>

namespace ov::vcl {
class TMenuItem;
}

namespace ov {

// The translation component each form owns. The form's create handler calls
// TranslateOwner, which puts the form's texts into the language in use (see
// Translate.h and FormTranslation.h for the rules):
//
//   void TFormGauss::FormCreate() { QKLang1.TranslateOwner(); }
//
// The language is process-wide; this component keeps no state of its own
// besides OnUnknownComponent.
class TQKLang : public vcl::TComponent
{
public:
    explicit TQKLang(vcl::TCustomForm* owner);

    // Makes the language file FileName the one in use; a file that cannot be
    // read leaves the language as it was (false then).
    bool LoadLanguageFile(const std::string& fileName);

    // TranslateForm on the owner form, when the language in use has more
    // than one line.
    void TranslateOwner();

    // Translates, in this order: the form's caption; the items of its main
    // menu; then each component the form owns, in creation order: the items
    // of a popup menu; the hint, the text and the list items of a control.
    // Every component that is no control (popup menus included) goes to
    // OnUnknownComponent.
    void TranslateForm(vcl::TCustomForm& form);

    // Called by TranslateForm with each owned component that is no control,
    // so that a form translates what only it knows (its toolbar items).
    vcl::TNotifyEvent OnUnknownComponent;
};

// Translates the item's caption and hint, then those of each sub-item,
// recursively, in menu order.
void TranslateMenuItem(vcl::TMenuItem& item);

} // namespace ov
