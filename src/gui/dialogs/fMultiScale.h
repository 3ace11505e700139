#pragma once

#include "dialogs/MultiLevelForm.h"
#include "dialogs/MultiScaleEngine.h"

namespace ov {

// The multiscale high-pass dialog ("Multiscale Highpass"): four levels.
class TFormMultiScaleHP : public TMultiLevelForm
{
public:
    explicit TFormMultiScaleHP(QWidget* parent = nullptr);

    TMyChkBox CBH4{&GroupBox1};
    TMXTrack TbC4{&GroupBox1};
    TNumEdit EdCoeff4{&GroupBox1};

    TMultiScaleHPEngine Engine{this, *this};

protected:
    // The edits repaint at once after every change.
    void EditFollowUp(int32_t index) override;
};

} // namespace ov
