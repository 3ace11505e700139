#pragma once

#include "tools/TAskPrompt.h"
#include "vcl/TButton.h"
#include "vcl/TMemo.h"

#include <string>

namespace ov {

// The prompt for a text of several lines with a template to start from (the
// focusers' preset lists): AskTextSetup, show TAskText modally, read Result
// after OK. OK needs more than two lines; until then the Template button
// offers the template.
class TAskText : public TAskPrompt
{
public:
    explicit TAskText(QWidget* parent = nullptr);

    vcl::TMemo Memo1{this};
    vcl::TButton ButOK{this};
    vcl::TButton ButCa{this};
    vcl::TButton ButTemplate{this};

    // Set by OK: the text with its line breaks encoded (EncodeLineBreaks).
    std::string Result;
    // The template, encoded alike.
    std::string Template;

protected:
    void FormShow() override;

private:
    void Memo1Change();
    void ButTemplateClick();
    void ButOKClick();
};

// Makes TAskText on first use, then sets its caption, keeps the template and
// shows the (encoded) Text in the memo; the caller then shows it modally.
TAskText& AskTextSetup(const std::string& caption, const std::string& text, const std::string& templ);

// The TAskText of the program, null before its first use.
TAskText* AskText();

} // namespace ov
