#pragma once

#include "dialogs/FormulaEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"

namespace ov {

// The formula dialog ("Formula [n]"): the formula of stored slot n in a
// monospace editor, the arrows to step through the eight slots, Preview,
// and OK recording the formula.
class TFormFormula : public TLiveFilterForm
{
public:
    explicit TFormFormula(QWidget* parent = nullptr);

    vcl::TLabel LabV{&GroupBox1};
    vcl::TMemo Memo1{&GroupBox1};
    TXMButton But1{&GroupBox1};
    TXMButton But2{&GroupBox1};

    // Both arrows: But1 steps down, But2 up.
    void But1Click(vcl::TComponent* sender);

    TFormulaEngine Engine{this, *this};

protected:
    void FormCreate() override;

private:
    void ShowSlot();
};

} // namespace ov
