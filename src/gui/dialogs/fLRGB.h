#pragma once

#include "dialogs/ColourPreviewForm.h"
#include "dialogs/IFormLRGB.h"
#include "dialogs/LrgbModel.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

#include <QWidget>

namespace ov {

// The LRGB dialog ("Combine LRGB"): a colour image takes its brightness from
// a grey luminance image in the LAB, YUV or RGB model, with the colour image
// aligned on the luminance, blinked or compared against it. Made once and
// kept for the run; its state lives in LrgbModel().
class TFormLRGB : public TColourPreviewForm, public IFormLRGB
{
public:
    explicit TFormLRGB(QWidget* parent = nullptr);

    QWidget PanLeft{this};
    vcl::TGroupBox GBAlgorithm{&PanLeft};
    TMyRadButton RBLab{&GBAlgorithm};
    TMyRadButton RBYuv{&GBAlgorithm};
    TMyRadButton RBRgb{&GBAlgorithm};
    vcl::TLabel LabDenoise{&PanLeft};
    TNumEdit EdDenoise{&PanLeft};
    vcl::TLabel LabDenoiseUnit{&PanLeft};
    vcl::TGroupBox GBAlign{&PanLeft};
    TMyRadButton RBAlignNone{&GBAlign};
    TMyRadButton RBAlignManual{&GBAlign};
    TMyRadButton RBAlignAuto{&GBAlign};
    TXMButton ButRedLeft{&GBAlign};
    TXMButton ButRedRight{&GBAlign};
    TXMButton ButRedUp{&GBAlign};
    TXMButton ButRedDown{&GBAlign};
    TXMButton ButRedRot1{&GBAlign};
    TXMButton ButRedRot2{&GBAlign};
    TXMButton ButRedScaP{&GBAlign};
    TXMButton ButRedScaM{&GBAlign};
    vcl::TLabel LabRedShiftX{&GBAlign};
    vcl::TLabel LabRedShiftY{&GBAlign};
    vcl::TLabel LabRedRot{&GBAlign};
    vcl::TLabel LabRedSca{&GBAlign};
    TXMButton ButRedBlink{&GBAlign};
    TXMButton ButCompareLum{&PanLeft};
    TXMButton ButCompareRGB{&PanLeft};
    TXMButton ButHelp{&PanLeft};
    TXMButton ButOK{&PanLeft};
    TXMButton ButCancel{&PanLeft};
    TQKLang QKLang1{this};

    // The preview shows the luminance image, or the aligned colour image.
    bool ComparingLum = false;
    bool ComparingRGB = false;

    TLrgbModel& Model() const { return LrgbModel(); }

    // IFormLRGB
    bool Execute(TAstroDocument* colour, TAstroDocument* luminance) override;

    // The composite at the luminance's size, rendered unless blinking, and
    // the alignment labels.
    void UpdatePreview();
    void UpdateAlignLabels();
    std::string GetSettingsText() const { return Model().GetSettingsText(); }

    void ModelClick();
    void EdDenoiseChange();
    void AlignClick(TChannelAlign align, TMyRadButton& button);
    void StepClick(TAlignStep step, const TXMButton& button);
    void ButRedBlinkClick();
    void TimerBlinkTimer();
    void ButCompareLumClick();
    void ButCompareRGBClick();

protected:
    void FormCreate() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void FormMouseWheel(vcl::TShiftState shift, int32_t delta, bool& handled) override;

private:
    void ReadControls();
    // The luminance document's display bitmap into the preview bitmap;
    // false without one.
    bool ShowLuminance();
    // The colour document's display bitmap aligned onto the luminance.
    bool ShowAlignedColour();
};

// Installs the factory that makes the LRGB dialog (once, at start).
void InstallFormLRGB();

} // namespace ov
