#pragma once

#include "dialogs/EdgeDetectionEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

#include <array>

namespace ov {

// The edge detection dialog ("Edge detection"): the edge width and the
// operator, Sobel, Prewitt, Freeman or Kirsch.
class TFormEdgeDetection : public TLiveFilterForm
{
public:
    explicit TFormEdgeDetection(QWidget* parent = nullptr);

    vcl::TLabel LabWidth{&GroupBox1};
    TMXTrack TbWidth{&GroupBox1};
    TNumEdit EdWidth{&GroupBox1};
    TMyRadButton RBSobel{&GroupBox1};
    TMyRadButton RBPrewitt{&GroupBox1};
    TMyRadButton RBFreeman{&GroupBox1};
    TMyRadButton RBKirsch{&GroupBox1};

    // A click on operator Button: a change, previewed under Realtime when
    // the user clicked it.
    void RBClick(TMyRadButton& button);

    void SetDocument(const TLiveLaunch& launch) override;

    TEdgeDetectionEngine Engine{this, *this};

protected:
    int32_t ListIndex(int32_t index) override;

private:
    std::array<TMyRadButton*, 4> Operators();
};

} // namespace ov
