#pragma once

#include "dialogs/AverageEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The weighted-average dialog ("Weighted average"): the first image's
// percent, the second's on a track bar and in an edit, kept in step; the
// result follows every change, there is no Preview.
class TFormAverage : public TLiveFilterForm
{
public:
    explicit TFormAverage(QWidget* parent = nullptr);

    vcl::TLabel LabSorg{&GroupBox1};
    TNumEdit EdSorg{&GroupBox1};
    TMXTrack TbAvg{&GroupBox1};
    TMyChkBox CBMask{&GroupBox1};
    vcl::TLabel LabDest{&GroupBox1};
    TNumEdit EdSel{&GroupBox1};

    // Each acts only while its control has the focus (the user's change).
    void TbAvgChange();
    void EdSorgChange();
    void EdSelChange();
    void CBMaskClick();

    void SetDocument(const TLiveLaunch& launch) override;

    TAverageEngine Engine{this, *this};

protected:
    void FormShow() override;
    bool BoxChecked(int32_t index) override;

private:
    void ComputeIfVisible();

    // The track bar's designed width, narrowed by the box's when it shows.
    int32_t trackWidth_ = 0;
};

// The open Average dialog, null while none is open.
inline TFormAverage* FormAverage()
{
    return dynamic_cast<TFormAverage*>(LiveDialog(TLiveDialog::Average));
}

} // namespace ov
