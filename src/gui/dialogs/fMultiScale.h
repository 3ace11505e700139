#pragma once

#include "dialogs/MultiLevelForm.h"
#include "dialogs/MultiScaleEngine.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The multiscale high-pass dialog ("Multiscale Highpass"): four levels.
class TFormMultiScaleHP : public TMultiLevelForm
{
public:
    explicit TFormMultiScaleHP(QWidget* parent = nullptr);

    vcl::TLabel LabFreq{&GroupBox1};
    TMyChkBox CBH1{&GroupBox1};
    TMXTrack TbC1{&GroupBox1};
    TNumEdit EdCoeff1{&GroupBox1};
    TMyChkBox CBH2{&GroupBox1};
    TMXTrack TbC2{&GroupBox1};
    TNumEdit EdCoeff2{&GroupBox1};
    TMyChkBox CBH3{&GroupBox1};
    TMXTrack TbC3{&GroupBox1};
    TNumEdit EdCoeff3{&GroupBox1};
    TMyChkBox CBH4{&GroupBox1};
    TMXTrack TbC4{&GroupBox1};
    TNumEdit EdCoeff4{&GroupBox1};

    TMultiScaleHPEngine Engine{this, *this};

protected:
    void FormCreate() override;
    // The edits repaint at once after every change.
    void EditFollowUp(int32_t index) override;
};

} // namespace ov
