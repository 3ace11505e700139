#pragma once

#include "dialogs/GradientEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

class TNumEdit;

// The gradient dialog ("Gradient"): low-pass sigma, the shift as radius and
// angle or as dX, dY, the Laplacian in its place, and whether each preview
// sets symmetric display levels. No Compare.
class TFormGradient : public TLiveFilterForm
{
public:
    explicit TFormGradient(QWidget* parent = nullptr);

    vcl::TLabel LabSigma{&GroupBox1};
    TMXTrack TbSigma{&GroupBox1};
    TNumEdit EdSigma{&GroupBox1};
    vcl::TLabel LabR{&GroupBox1};
    TMXTrack TbR{&GroupBox1};
    TNumEdit EdR{&GroupBox1};
    vcl::TLabel LabA{&GroupBox1};
    TMXTrack TbA{&GroupBox1};
    TNumEdit EdA{&GroupBox1};
    vcl::TLabel LabXY{&GroupBox1};
    TNumEdit EdX{&GroupBox1};
    TNumEdit EdY{&GroupBox1};
    TMyChkBox CBLaplacian{&GroupBox1};
    TMyChkBox CBVisualize{&GroupBox1};

    // The one handler of the sigma, radius and angle edits; Sender is null
    // when dX, dY set radius and angle, or the Laplacian box when it was
    // clicked.
    void EdRChange(vcl::TComponent* sender);
    // dX or dY typed: radius and angle follow.
    void EdXYChange(TNumEdit& edit);
    void CBLaplacianClick();
    void CBVisualizeClick();

    void SetDocument(const TLiveLaunch& launch) override;

    TGradientEngine Engine{this, *this};

protected:
    bool BoxChecked(int32_t index) override;

private:
    void ApplyLaplacian();
    // The radius and angle bars repaint the edits that follow them.
    void ShiftTrackChange(int32_t index);
};

} // namespace ov
