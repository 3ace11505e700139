#pragma once

#include "tools/MaskSmoothRun.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"

namespace ov {

// The smoothing dialog of the mask tools ("Mask"): a Gaussian blur of the
// mask as it was when the dialog opened and a truncation level, previewed
// over the image's brightness at every change. Made per use.
class TFormMaskSmooth : public vcl::TForm
{
public:
    TFormMaskSmooth(TAstroDocument& document, QWidget* parent = nullptr);

    vcl::TGroupBox GroupSmooth{this};
    TMXTrack TbSigma{&GroupSmooth};
    TNumEdit EdSigma{&GroupSmooth};
    vcl::TGroupBox GroupTrunc{this};
    TMXTrack TbTrunc{&GroupTrunc};
    TNumEdit EdTrunc{&GroupTrunc};
    TXMButton ButOK{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TQKLang QKLang1{this};

    void TbSigmaChange();
    void EdSigmaChange();
    void TbTruncChange();
    void EdTruncChange();
    void ButOKClick();
    void ButCaClick();

protected:
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    void Preview();

    TMaskSmoothRun run_;
    bool accepted_ = false;
};

} // namespace ov
