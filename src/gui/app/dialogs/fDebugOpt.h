#pragma once

#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "ui/TQKLang.h"
#include "vcl/TForm.h"

#include <QWidget>

#include <functional>

namespace ov {

// "DebugOpt": the settings of the device simulators and the test switches
// (never stored in the options file), and a few facts about the system.
// Modeless; made at its first opening and hidden when closed. "Set" stores
// the controls; the three options and the two pattern boxes take effect at
// once.
class TFormDebugOpt : public vcl::TForm
{
public:
    explicit TFormDebugOpt(QWidget* parent = nullptr);

    TPageControl PageControl1{this};
    QWidget TabSimulator;
    QWidget TabMisc;

    TNumEdit EdTelSpeedX{&TabSimulator}, EdTelSpeedY{&TabSimulator}, EdTelAngle{&TabSimulator};
    TMyChkBox CBTelInvY{&TabSimulator}, CBTelPulseBackground{&TabSimulator};
    TNumEdit EdAOSpeedX{&TabSimulator}, EdAOSpeedY{&TabSimulator}, EdAOAngle{&TabSimulator};
    TMyChkBox CBAOInvY{&TabSimulator};
    TNumEdit EdSideOfPier{&TabSimulator}, EdCamDimming{&TabSimulator}, EdCamDualStars{&TabSimulator};
    TMyChkBox CBCamErrDownload{&TabSimulator}, CBCamErrStartexpo{&TabSimulator},
        CBCamCrazyStars{&TabSimulator};
    TNumEdit EdFocTemp{&TabSimulator};
    TMyChkBox CBShowAdapt{&TabSimulator};

    TMyChkBox CBGeneric{&TabMisc}, CBSkinPages{&TabMisc}, CBSkinControls{&TabMisc};
    TNumEdit EdOpt1{&TabMisc}, EdOpt2{&TabMisc}, EdOpt3{&TabMisc};
    TMyChkBox CBTriPattern{&TabMisc}, CBSegPattern{&TabMisc};

    TXMButton ButSet{this}, But8087{this}, ButMemory{this}, ButDisplay{this}, ButMenuFont{this},
        ButFirstExec{this}, ButFindWindow{this}, ButLookAuto{this}, ButLookW7{this}, ButLookW10{this},
        ButLookW11{this}, ButDark{this}, ButNormal{this};
    TQKLang QKLang1{this};

    // The main window's Tag is set through it ("Set first exec"); the main
    // window's unless a test sets another.
    std::function<void(int32_t)> SetMainTag;

    void LoadFromOptions();
    void StoreToOptions();

    void ButSetClick();
    void But8087Click();
    void ButMemoryClick();
    void ButDisplayClick();
    void ButMenuFontClick();
    void ButFirstExecClick();
    void ButFindWindowClick();
    void ButLookClick(int32_t build);
    void ButDarkClick(bool dark);

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    // A pattern box clicked by the user stores at once.
    void PatternClick(TMyChkBox& box, bool& field);
};

// The diagnostics dialog, made on first use and shown without waiting.
void ShowDiagnostics();

} // namespace ov
