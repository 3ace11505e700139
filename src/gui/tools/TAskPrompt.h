#pragma once

#include "ui/TQKLang.h"
#include "vcl/TForm.h"

namespace ov {

class TNumEdit;

namespace vcl {
class TButton;
}

// What the shared prompts (TAsk1f, TAsk2f, TAskManyf, TAskStr, TAskText) have
// in common: translated and given the common look when made, shown at the
// centre of the main window.
class TAskPrompt : public vcl::TForm
{
public:
    explicit TAskPrompt(QWidget* parent);

    TQKLang QKLang1{this};

protected:
    void FormCreate() override;

    // "OK" the default button (its handler sets the result), "Cancel" the
    // cancel button with the result Cancel.
    static void SetUpOkCancel(vcl::TButton& ok, vcl::TButton& cancel);
    // In a number edit Enter (when released) focuses and clicks OK, so that
    // leaving the edit checks its value first; Esc focuses and clicks Cancel.
    static void BindNumberKeys(TNumEdit& edit, vcl::TButton& ok, vcl::TButton& cancel);
};

} // namespace ov
