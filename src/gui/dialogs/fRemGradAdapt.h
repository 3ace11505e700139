#pragma once

#include "dialogs/LiveFilterForm.h"
#include "dialogs/RemGradAdaptEngine.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The adaptive gradient removal dialog ("Remove gradient adaptive"): the low
// pass and subtract or divide, without Realtime. Its buttons and Esc rest
// while the operation runs.
class TFormRemGradAdapt : public TLiveFilterForm
{
public:
    explicit TFormRemGradAdapt(QWidget* parent = nullptr);

    vcl::TLabel LabLowPass{&GroupBox1};
    TMXTrack TbLowPass{&GroupBox1};
    TNumEdit EdLowPass{&GroupBox1};
    TMyRadButton RBSubtract{&GroupBox1};
    TMyRadButton RBDivide{&GroupBox1};

    void ModeClick();
    // Preview, then the pending messages and the focus back to the dialog.
    void ButPreviewAdaptClick();

    void SetDocument(const TLiveLaunch& launch) override;

    TRemGradAdaptEngine Engine{this, *this};

protected:
    bool BoxChecked(int32_t index) override;
};

} // namespace ov
