#pragma once

#include "dialogs/IFormResample.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

namespace ov {

// The "Resize" dialog: the new size in pixels or percent (the aspect ratio
// kept on request), the interpolation with its Lanczos options and the gamma
// correction. In parameter mode it edits a recorded operation's values
// without an image. Made once and kept for the run.
class TFormResample : public vcl::TForm, public IFormResample
{
public:
    explicit TFormResample(QWidget* parent = nullptr);

    vcl::TGroupBox GBPixels{this};
    vcl::TLabel LabXs{&GBPixels};
    TNumEdit EdX{&GBPixels};
    vcl::TLabel LabX{&GBPixels};
    TNumEdit EdRatioX{&GBPixels};
    vcl::TLabel LabYs{&GBPixels};
    TNumEdit EdY{&GBPixels};
    vcl::TLabel LabY{&GBPixels};
    TNumEdit EdRatioY{&GBPixels};
    TMyChkBox CBKeep{&GBPixels};
    TMyChkBox CBDuplicate{&GBPixels};
    vcl::TGroupBox GBInterpolation{this};
    TMyRadButton RB1{&GBInterpolation};
    TMyRadButton RB2{&GBInterpolation};
    TMyRadButton RB3{&GBInterpolation};
    TMyRadButton RB4{&GBInterpolation};
    TMyRadButton RB5{&GBInterpolation};
    vcl::TComboBox CBLancKernel{&GBInterpolation};
    TMyChkBox CBLancClamp{&GBInterpolation};
    vcl::TGroupBox GBGamma{this};
    TMyChkBox CBGamma{&GBGamma};
    TMyRadButton RBGamma8{&GBGamma};
    TMyRadButton RBGamma16{&GBGamma};
    TMyRadButton RBGammaFree{&GBGamma};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TQKLang QKLang1{this};

    int32_t CurrentWidth = 100;
    int32_t CurrentHeight = 100;
    // The last edited field was a percentage.
    bool RatioMode = true;
    bool ParameterMode = false;

    // IFormResample
    void SetImageSize(int32_t largest, int32_t width, int32_t height) override;
    void SetParameterMode() override { ParameterMode = true; }
    vcl::TModalResult ShowModal() override { return TForm::ShowModal(); }
    const TResizeParams& Parameters() const override { return params_; }
    bool GetDuplicate() const override { return CBDuplicate.Checked(); }
    std::array<double, 6> GetParameters() override;
    void SetParameters(const std::array<double, 6>& values) override;

    // A percentage (X or Y) or a size edited by the user.
    void RatioChanged(bool x);
    void SizeChanged(bool x);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;

private:
    void ControlsToParams();
    void ParamsToControls();
    void LanczosVisibility();
    void GammaLook();
    void ButOkClick();

    TResizeParams params_;
};

void InstallFormResample();

} // namespace ov
