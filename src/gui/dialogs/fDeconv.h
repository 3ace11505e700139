#pragma once

#include "dialogs/DeconvEngine.h"
#include "ui/QKButton.h"
#include "ui/TMyGauge.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

namespace ov {

class TAstroDocument;

// The iterative deconvolution dialog ("Deconvolution"), modal: one of four
// methods on the document's image with the shared kernel, run by Start and
// stopped by Stop, the iterations on the gauge. The engine holds the rules;
// the form shows its controls and forwards the clicks.
//
//   TFormDeconv& dialog = *vcl::CreateForm<TFormDeconv>(nullptr);
//   dialog.SetDocument(document);
//   vcl::TModalResult result = dialog.ShowModal();
class TFormDeconv : public vcl::TForm, public IDeconvWindow
{
public:
    explicit TFormDeconv(QWidget* parent = nullptr);

    TDeconvEngine Engine{*this};

    vcl::TGroupBox GBMode{this};
    TMyRadButton RbME{&GBMode};
    TMyRadButton RbRL{&GBMode};
    TMyRadButton RbVC{&GBMode};
    TMyRadButton RbWi{&GBMode};
    vcl::TLabel Labite{this};
    TNumEdit EdIter{this};
    TMyGauge GaIter{this};
    TMyChkBox CBPreview{this};
    TXMButton ButCompare{this};
    vcl::TGroupBox GBOptions{this};
    TMyChkBox CBCutBkg{&GBOptions};
    TMyChkBox CBAdaptive{&GBOptions};
    vcl::TLabel LabSubtract{&GBOptions};
    TNumEdit EdCutBkg{&GBOptions};
    vcl::TLabel LabSubtractPercent{&GBOptions};
    vcl::TLabel LabSoften{&GBOptions};
    TNumEdit EdNoise{&GBOptions};
    vcl::TLabel LabSoftenPercent{&GBOptions};
    TXMButton ButStart{this};
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButHe{this};
    TQKLang QKLang1{this};

    void SetDocument(TAstroDocument* document) { Engine.SetDocument(document); }

    // The enabling rules after a click of a mode button, "Sky background" or
    // "Nebulas".
    void ApplyEnabling();

    // --- IDeconvWindow ---
    TDeconvControls Controls() override;
    void ShowCompareButton(bool visible) override;
    void ShowRunning(bool running, bool okEnabled) override;
    void ShowDefaultCursor() override;
    void CloseWindow(vcl::TModalResult result) override;
    void ProcessMessages() override;
    void SetGaugeMax(int32_t max) override;
    void SetGauge(int32_t position) override;
    void Redraw() override;
    void ShowHourglass() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
};

// The open deconvolution dialog, null while none is.
TFormDeconv* FormDeconv();

// The deconvolution command's two dialogs, made for each use.
void InstallDeconvolutionDialogs();

} // namespace ov
