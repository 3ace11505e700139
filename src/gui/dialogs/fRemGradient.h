#pragma once

#include "dialogs/LiveFilterForm.h"
#include "dialogs/RemGradientEngine.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"
#include "vcl/TTimer.h"

namespace ov {

// The point-based gradient removal dialog ("Remove gradient"): smoothing and
// opacity, subtract or divide, the flat field, a grid of sample points and
// whether the image window shows them. While Realtime is down a timer
// previews the points the user edits in the image window.
class TFormRemoveGradient : public TLiveFilterForm
{
public:
    explicit TFormRemoveGradient(QWidget* parent = nullptr);

    vcl::TLabel LabSmooth{&GroupBox1};
    TMXTrack TbSmooth{&GroupBox1};
    TNumEdit EdSmooth{&GroupBox1};
    vcl::TLabel LabTransp{&GroupBox1};
    TMXTrack TbTransp{&GroupBox1};
    TNumEdit EdTransp{&GroupBox1};
    TMyRadButton RBSubtract{&GroupBox1};
    TMyRadButton RBDivide{&GroupBox1};
    TMyChkBox CBShowFlat{&GroupBox1};
    TNumEdit EdPoints{&GroupBox1};
    TXMButton ButPoints{&GroupBox1};
    vcl::TLabel LabYPoints{&GroupBox1};
    TMyChkBox CBPointsVisible{&GroupBox1};
    vcl::TTimer TimerPoints{this};

    void ButPointsClick();
    void EdPointsChange();
    void ModeClick();
    void CBPointsVisibleClick();
    void TimerPointsTimer();

    void SetDocument(const TLiveLaunch& launch) override;

    TRemGradientEngine Engine{this, *this};

protected:
    bool BoxChecked(int32_t index) override;
    void RealtimeClicked() override;
    // OK needs sample points (the user may have removed them meanwhile).
    void changeEvent(QEvent* event) override;
};

} // namespace ov
