#pragma once

#include "dialogs/DecomaEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/TMyGauge.h"
#include "ui/TNumEdit.h"
#include "vcl/TComboBox.h"
#include "vcl/TLabel.h"
#include "vcl/TPaintBox.h"
#include "vcl/TPanel.h"

namespace ov {

// The coma and trail deconvolution dialog ("Deconvolution"), a live dialog:
// maximum entropy, Richardson-Lucy or Van Cittert with the shared kernel or
// the coma model, Start and Stop, the kernel pictured. The engine holds the
// rules; the form shows the controls and forwards the clicks.
class TFormDecoma : public TLiveFilterForm, public IDecomaWindow
{
public:
    explicit TFormDecoma(QWidget* parent = nullptr);

    vcl::TGroupBox GBMode{this};
    TMyRadButton RbME{&GBMode};
    TMyRadButton RbRL{&GBMode};
    TMyRadButton RbVC{&GBMode};
    vcl::TGroupBox GBKind{this};
    TMyRadButton ButConstant{&GBKind};
    TMyRadButton ButComa{&GBKind};
    vcl::TGroupBox GBModel{this};
    vcl::TLabel LabLength{&GBModel};
    TNumEdit EdLength{&GBModel};
    vcl::TLabel LabFade{&GBModel};
    TNumEdit EdFade{&GBModel};
    vcl::TLabel LabWidth{&GBModel};
    TNumEdit EdWidth{&GBModel};
    vcl::TPanel PanelMode{&GBModel};
    TXMButton ButKernel{&PanelMode};
    vcl::TPaintBox PBKernel{&GBModel};
    vcl::TGroupBox GBOptions{this};
    vcl::TComboBox CBQuality{&GBOptions};
    vcl::TLabel LabStars{&GBOptions};
    TNumEdit EdCutBkg{&GBOptions};
    vcl::TLabel LabSky{&GBOptions};
    TNumEdit EdMixBkg{&GBOptions};
    vcl::TLabel Labite{&GroupBox1};
    TNumEdit EdIter{&GroupBox1};
    TMyGauge GaIter{&GroupBox1};
    TMyChkBox CBPreview{&GroupBox1};
    TXMButton ButStart{this};

    TDecomaEngine Engine{this, *this, *this};

    // The enabling rules of the quality.
    void ApplyEnabling();
    // The kind buttons: the constant kernel or the coma model.
    void KindClick(bool coma);
    void ButKernelClick();

    // --- IDecomaWindow ---
    TDecomaControls Controls() override;
    std::string ModeCaption() override;
    void ShowRunning(bool running, bool okEnabled) override;
    void ShowDefaultCursor() override;
    void ProcessMessages() override;
    void SetGaugeMax(int32_t max) override;
    void SetGauge(int32_t position) override;
    void Redraw() override;
    void ShowHourglass() override;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    void PBKernelPaint();
};

// The open coma dialog, null while none is.
TFormDecoma* FormDecoma();

} // namespace ov
