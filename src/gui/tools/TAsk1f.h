#pragma once

#include "app/dialogs/AskMemory.h"
#include "tools/TAskPrompt.h"
#include "ui/TNumEdit.h"
#include "vcl/TButton.h"
#include "vcl/TLabel.h"

#include <cstdint>
#include <string>

namespace ov {

// The prompt for one number: set it up, show it modally, and after OK read
// Value (or IntValue).
//
//   TAsk1f& ask = *Ask1f();
//   ask.Setup(" Angle ?", "°", -360, 360, 0, 0.5, true, true, 0);
//   if (ask.ShowModal() == vcl::mrOk) Rotate(ask.Value);
//
// With remember, a caption shows the value last accepted under it; the last
// two captions are remembered for the rest of the run.
class TAsk1f : public TAskPrompt
{
public:
    explicit TAsk1f(QWidget* parent = nullptr);

    vcl::TLabel LabMis{this};
    TNumEdit Ed1{this};
    vcl::TButton ButOK{this};
    vcl::TButton ButCa{this};
    vcl::TButton ButHelp{this};

    // Set by OK: the value, and the value truncated toward zero.
    double Value = 0.0;
    int32_t IntValue = 0;

    // Caption (with the context text, when one is set, in brackets after
    // it), the label after the edit, the edit's limits, start (also taken for
    // a text that is not a number) and step; integers only unless
    // RealAllowed; the remembered value of Caption when Remember; the help
    // button for a help context above 0.
    void Setup(const std::string& caption, const std::string& label, double minimum, double maximum,
               double start, double increment, bool realAllowed, bool remember, int32_t helpContext);
    void SetupInt(const std::string& caption, const std::string& label, int32_t minimum, int32_t maximum,
                  int32_t start, int32_t step, bool remember, int32_t helpContext);
    // A text shown after the caption in the next showing only; it is never
    // part of what the memory is keyed by.
    void SetContext(const std::string& text);

    // The process-wide memory of accepted values.
    static TAskMemory<double>& Memory();

protected:
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    void ButOKClick();
    void UpdateCaption();

    std::string key_;
    std::string context_;
    int32_t helpContext_ = 0;
    // Whether the edit left last held a value inside its range.
    bool valid_ = true;
};

// The one TAsk1f of the program, made at start; null before.
TAsk1f* Ask1f();

} // namespace ov
