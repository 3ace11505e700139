#pragma once

#include "app/dialogs/AskMemory.h"
#include "tools/TAskPrompt.h"
#include "ui/TNumEdit.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"

#include <cstdint>
#include <string>
#include <utility>

namespace ov {

// The prompt for two numbers, or a number and a switch (SetCheckBoxMode): set
// it up, show it modally, read Value1 and Value2 after OK. Remembers the
// values of the last two captions like TAsk1f.
//
//   TAsk2f& ask = *Ask2f();
//   ask.Setup("Binning ?", 1, 8, 2, 1, 0, 1, 1, 1, true, false, true, 0);
//   ask.SetCheckBoxMode("Average");
//   if (ask.ShowModal() == vcl::mrOk) Bin(ask.IntValue1, ask.Checked());
class TAsk2f : public TAskPrompt
{
public:
    explicit TAsk2f(QWidget* parent = nullptr);

    TNumEdit Ed1{this};
    TNumEdit Ed2{this};
    vcl::TButton ButOk{this};
    vcl::TButton ButCa{this};
    vcl::TButton ButHelp{this};
    // Over Ed2, shown in its place by SetCheckBoxMode.
    vcl::TCheckBox CB2{this};

    // Set by OK; the integers truncated toward zero.
    double Value1 = 0.0;
    double Value2 = 0.0;
    int32_t IntValue1 = 0;
    int32_t IntValue2 = 0;

    void Setup(const std::string& caption, double minimum1, double maximum1, double start1, double increment1,
               double minimum2, double maximum2, double start2, double increment2, bool realAllowed1,
               bool realAllowed2, bool remember, int32_t helpContext);
    // For this showing the second value is a check box (captioned Caption
    // unless empty): checked 1, unchecked 0.
    void SetCheckBoxMode(const std::string& caption);
    // Value2 > 0.5.
    bool Checked() const { return Value2 > 0.5; }
    // The rectangle of IntValue1 x IntValue2 pixels centred on (Cx, Cy).
    void CentredRect(int32_t cx, int32_t cy, int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2) const;

    static TAskMemory<std::pair<double, double>>& Memory();

protected:
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    void ButOkClick();
    void EditExit(TNumEdit& edit);

    std::string key_;
    int32_t helpContext_ = 0;
    bool valid_ = true;
};

// The one TAsk2f of the program, made at start; null before.
TAsk2f* Ask2f();

} // namespace ov
