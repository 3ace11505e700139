#pragma once

#include "dialogs/LarSekEngine.h"
#include "dialogs/LiveFilterForm.h"
#include "ui/QKButton.h"
#include "ui/TMXTrack.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

#include <functional>

namespace ov {

// A label that answers a click (the detected centre back into its edit).
class TCentreLabel : public vcl::TLabel
{
public:
    using vcl::TLabel::TLabel;
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The Larson-Sekanina dialog: delta R and angle, the centre with the
// detected one in its labels, and the black border. No Compare.
class TFormLarSek : public TLiveFilterForm
{
public:
    explicit TFormLarSek(QWidget* parent = nullptr);

    vcl::TLabel LabR{&GroupBox1};
    TMXTrack TbR{&GroupBox1};
    TNumEdit EdR{&GroupBox1};
    vcl::TLabel LabA{&GroupBox1};
    TMXTrack TbA{&GroupBox1};
    TNumEdit EdA{&GroupBox1};
    TCentreLabel LabX{&GroupBox1};
    TCentreLabel LabY{&GroupBox1};
    TNumEdit EdX{&GroupBox1};
    TNumEdit EdY{&GroupBox1};
    TMyChkBox CBBlackBorder{&GroupBox1};

    // The one handler of both centre edits.
    void EdXChange(int32_t index, vcl::TComponent* sender);
    void SetDocument(const TLiveLaunch& launch) override;

    TLarSekEngine Engine{this, *this};

protected:
    bool BoxChecked(int32_t index) override;

private:
    void ShowLabels();
};

} // namespace ov
