#pragma once

#include "tools/MaskFormulaRun.h"
#include "ui/QKButton.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"

namespace ov {

// The mask formula dialog ("Mask - Formula [n]"): the formula of stored slot
// n evaluated per pixel into the mask, previewed as a layer or as
// transparency. Made once; its memo keeps the text between uses.
class TFormMaskFormula : public vcl::TForm
{
public:
    explicit TFormMaskFormula(QWidget* parent = nullptr);

    vcl::TLabel LabM{this};
    vcl::TMemo Memo1{this};
    TXMButton But1{this};
    TXMButton But2{this};
    TMyChkBox CBLayer{this};
    TMyChkBox CBTransparency{this};
    TXMButton ButPreview{this};
    TXMButton ButOK{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TQKLang QKLang1{this};

    void Setup(TAstroDocument& document);
    void SlotClick(int32_t step);
    void DisplayClick(TMyChkBox& box);
    void ButPreviewClick();
    void ButOKClick();
    void ButCaClick();

    TMaskFormulaRun Run;

protected:
    void FormClose(vcl::TCloseAction& action) override;

private:
    void ShowSlot();
    std::string MemoText() const;
};

} // namespace ov
