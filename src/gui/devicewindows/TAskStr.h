#pragma once

#include "tools/TAskPrompt.h"
#include "vcl/TButton.h"
#include "vcl/TEdit.h"

#include <string>

namespace ov {

// The prompt for one line of text, optionally a sky position: set it up, show
// it modally, read Text after OK. With remember, the text last accepted under
// the same caption comes back.
//
//   TAskStr& ask = *AskStr();
//   ask.Setup("Coordinates", "", true);
//   ask.EnableCoordinateCheck();        // OK only for an RA/Dec pair
//   if (ask.ShowModal() == vcl::mrOk) GoTo(ask.Text);
class TAskStr : public TAskPrompt
{
public:
    explicit TAskStr(QWidget* parent = nullptr);

    vcl::TEdit Ed1{this};
    vcl::TButton ButOK{this};
    vcl::TButton ButCa{this};

    // Set by OK.
    std::string Text;

    // Caption, the text shown (the remembered one instead with Remember and
    // the same caption), the coordinate check off.
    void Setup(const std::string& caption, const std::string& start, bool remember);
    // OK only while the text reads as a right ascension and declination pair
    // in range with a "+" or "-" after its first character; for this showing.
    void EnableCoordinateCheck();

    struct TMemory
    {
        std::string Caption;
        std::string Text;
    };
    static TMemory& Memory();

protected:
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void FormKeyPress(char16_t& key) override;

private:
    void CheckCoordinates();
    void ButOKClick();

    bool checkCoordinates_ = false;
};

// Whether Text is what the coordinate check accepts.
bool IsCoordinateText(const std::string& text);

// The one TAskStr of the program, made at start; null before.
TAskStr* AskStr();

} // namespace ov
