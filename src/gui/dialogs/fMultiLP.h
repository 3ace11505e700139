#pragma once

#include "dialogs/MultiLPEngine.h"
#include "dialogs/MultiLevelForm.h"

namespace ov {

// The multiscale low-pass dialog ("Multiscale Lowpass"): three whole levels
// and opacity.
class TFormMultiLowpass : public TMultiLevelForm
{
public:
    explicit TFormMultiLowpass(QWidget* parent = nullptr);

    vcl::TLabel LabOpacity{&GroupBox1};
    TMXTrack TbOpacity{&GroupBox1};
    TNumEdit EdOpacity{&GroupBox1};

    void TbOpacityChange() { TrackChange(TMultiLowpassEngine::kOpacity); }
    void EdOpacityChange(vcl::TComponent* sender) { EditChange(TMultiLowpassEngine::kOpacity, sender); }

    TMultiLowpassEngine Engine{this, *this};
};

} // namespace ov
