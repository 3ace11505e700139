#pragma once

#include "dialogs/ColourPreviewForm.h"
#include "dialogs/TrichromyModel.h"
#include "documents/forms/IFormTric.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

#include <QWidget>

#include <array>
#include <string>

namespace ov {

// The trichromy dialog ("Trichromy"): three grey images through the channel
// matrix (or as cyan, magenta and yellow), white balance and bias, the red
// and blue channels aligned on the green one, and the composite in the
// preview. Made once and kept for the run; its state lives in
// TrichromyModel().
class TFormTric : public TColourPreviewForm, public IFormTric
{
public:
    explicit TFormTric(QWidget* parent = nullptr);
    ~TFormTric() override;

    QWidget TopPanel{this};
    TXMButton ButImR{&TopPanel};
    TXMButton ButImG{&TopPanel};
    TXMButton ButImB{&TopPanel};
    vcl::TLabel LabRed{&TopPanel};
    vcl::TLabel LabGre{&TopPanel};
    vcl::TLabel LabBlu{&TopPanel};
    TNumEdit EdRedR{&TopPanel};
    TNumEdit EdRedG{&TopPanel};
    TNumEdit EdRedB{&TopPanel};
    TNumEdit EdGreR{&TopPanel};
    TNumEdit EdGreG{&TopPanel};
    TNumEdit EdGreB{&TopPanel};
    TNumEdit EdBluR{&TopPanel};
    TNumEdit EdBluG{&TopPanel};
    TNumEdit EdBluB{&TopPanel};
    vcl::TGroupBox GBWhiteBalance{&TopPanel};
    vcl::TComboBox CBWBAlgorithm{&GBWhiteBalance};
    vcl::TLabel LabWBal{&GBWhiteBalance};
    TNumEdit EdWBalR{&GBWhiteBalance};
    TNumEdit EdWBalG{&GBWhiteBalance};
    TNumEdit EdWBalB{&GBWhiteBalance};
    vcl::TLabel LabBias{&GBWhiteBalance};
    vcl::TComboBox CBBiasAlgorithm{&GBWhiteBalance};
    vcl::TLabel LabBiasRGB{&GBWhiteBalance};
    TNumEdit EdBiasR{&GBWhiteBalance};
    TNumEdit EdBiasG{&GBWhiteBalance};
    TNumEdit EdBiasB{&GBWhiteBalance};
    vcl::TGroupBox GBAlign{&TopPanel};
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
    TXMButton ButBluLeft{&GBAlign};
    TXMButton ButBluRight{&GBAlign};
    TXMButton ButBluUp{&GBAlign};
    TXMButton ButBluDown{&GBAlign};
    TXMButton ButBluRot1{&GBAlign};
    TXMButton ButBluRot2{&GBAlign};
    TXMButton ButBluScaP{&GBAlign};
    TXMButton ButBluScaM{&GBAlign};
    vcl::TLabel LabRedShiftX{&GBAlign};
    vcl::TLabel LabRedShiftY{&GBAlign};
    vcl::TLabel LabRedRot{&GBAlign};
    vcl::TLabel LabRedSca{&GBAlign};
    vcl::TLabel LabBluShiftX{&GBAlign};
    vcl::TLabel LabBluShiftY{&GBAlign};
    vcl::TLabel LabBluRot{&GBAlign};
    vcl::TLabel LabBluSca{&GBAlign};
    TXMButton ButRedBlink{&GBAlign};
    TXMButton ButBluBlink{&GBAlign};
    vcl::TGroupBox GBPostProcessing{&TopPanel};
    TMyChkBox CBBalance{&GBPostProcessing};
    TMyChkBox CBCurves{&GBPostProcessing};
    TMyChkBox CBColorFringes{&GBPostProcessing};
    TMyChkBox CBClamp{&GBPostProcessing};
    TXMButton ButRgbCmy{&TopPanel};
    TXMButton ButReset{&TopPanel};
    TXMButton ButHelp{&TopPanel};
    TXMButton ButOK{&TopPanel};
    TXMButton ButCancel{&TopPanel};
    TQKLang QKLang1{this};

    // The captions of the channel buttons while no image is assigned.
    std::array<QString, 3> ChannelPlaceholders;

    TTrichromyModel& Model() const { return TrichromyModel(); }
    TAstroDocument* ReferenceDocument() const { return Model().ReferenceDocument(); }
    bool HasAllChannels() const { return Model().HasAllChannels(); }

    // IFormTric
    void DocumentClosing(TAstroDocument* document) override;
    bool Execute(bool interactive) override;
    TTrichromyPost PostProcessing() const override;
    void CopyPreviewLevels(TAImage& result) const override { PreviewImage.CopyLevelsTo(result); }

    // The placeholders and channel fonts of the mode.
    void SetChannelCaptions();
    // The channel names and tints, the composite (with AutoLevels its display
    // levels from a channel), the render and the alignment labels.
    void UpdatePreview(bool autoLevels);
    void UpdateAlignLabels();

    void ButImClick(TXMButton& button);
    void MatrixEditChange(TNumEdit& edit);
    void WBalEditChange(TNumEdit& edit);
    void BiasEditChange(TNumEdit& edit);
    void CBWBAlgorithmChange();
    void CBBiasAlgorithmChange();
    void AlignClick(TChannelAlign align, TMyRadButton& button);
    void StepClick(TAlignStep step, const TXMButton& button);
    void BlinkClick(TXMButton& button);
    void TimerBlinkTimer();
    void ButRgbCmyClick();
    void ButResetClick();
    void ButOKClick();

protected:
    void FormCreate() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void FormMouseWheel(vcl::TShiftState shift, int32_t delta, bool& handled) override;

private:
    void BuildControls();
    void ConnectHandlers();
    // The edits and lists into the model.
    void ReadControls();
    // The multipliers and biases the model computed into the edits.
    void ShowBalance();
    // Multiplier and bias edits in the information colour while their
    // algorithm is "User defined".
    void ColourBalanceEdits();
    void TintMatrixEdits();
    // The panel takes the preview's size: fitted with the file option
    // Autozoom and a green channel.
    void SizePanelToReference();
    void StepDisplay(int32_t brightness, int32_t contrast);
    std::array<TNumEdit*, 9> MatrixEdits();
};

// Installs the factory that makes the trichromy dialog (once, at start).
void InstallFormTric();

} // namespace ov
