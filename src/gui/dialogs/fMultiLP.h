#pragma once

#include "dialogs/MultiLPEngine.h"
#include "dialogs/MultiLevelForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The multiscale low-pass dialog ("Multiscale Lowpass"): three whole levels
// and opacity.
class TFormMultiLowpass : public TMultiLevelForm
{
public:
    explicit TFormMultiLowpass(QWidget* parent = nullptr);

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
    vcl::TLabel LabOpacity{&GroupBox1};
    TMXTrack TbOpacity{&GroupBox1};
    TNumEdit EdOpacity{&GroupBox1};

    void TbOpacityChange() { TrackChange(TMultiLowpassEngine::kOpacity); }
    void EdOpacityChange(vcl::TComponent* sender) { EditChange(TMultiLowpassEngine::kOpacity, sender); }

    TMultiLowpassEngine Engine{this, *this};

protected:
    void FormCreate() override;
};

} // namespace ov
