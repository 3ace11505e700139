#pragma once

#include "dialogs/IFormFlip.h"
#include "ui/QKButton.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"

namespace ov {

// The flip dialog ("Flip"): the sides and the parts of the document to
// flip. Parts the image lacks are disabled and keep the earlier choice for
// the next image that has them; OK needs a side and a part.
class TFormFlip : public vcl::TForm, public IFormFlip
{
public:
    explicit TFormFlip(QWidget* parent = nullptr);

    vcl::TGroupBox GBSide{this};
    TMyChkBox RBHor{&GBSide};
    TMyChkBox RBVer{&GBSide};
    vcl::TGroupBox GBApply{this};
    TMyChkBox CBImage{&GBApply};
    TMyChkBox CBAstrometry{&GBApply};
    TMyChkBox CBMask{&GBApply};
    TMyChkBox CBStars{&GBApply};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TQKLang QKLang1{this};

    // IFormFlip
    void SetAvailability(bool mask, bool astrometry, bool stars) override;
    vcl::TModalResult ShowModal() override { return TForm::ShowModal(); }
    const TFlipParams& Parameters() const override { return params_; }

    bool IsHorizontal() const { return params_.Horizontal; }
    bool IsVertical() const { return params_.Vertical; }
    bool GetFlipImage() const { return params_.Image; }
    bool GetFlipMask() const { return params_.Mask; }
    bool GetFlipAstrometry() const { return params_.Astrometry; }
    bool GetFlipStars() const { return params_.Stars; }

protected:
    void FormCreate() override;

private:
    void BoxClick();
    void ButOkClick();

    TFlipParams params_;
};

// Makes the flip dialog when it does not exist yet.
IFormFlip* CreateFormFlip();
void InstallFormFlip();

} // namespace ov
