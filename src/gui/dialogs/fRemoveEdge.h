#pragma once

#include "dialogs/LiveFilterForm.h"
#include "dialogs/RemoveEdgeEngine.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "vcl/TLabel.h"

namespace ov {

// The edge repair dialog ("Remove edge"): horizontal, vertical or free
// repairs applied one after the other, the last one undone and redone by
// the undo button; the width of a repair along two points.
class TFormRemoveEdge : public TLiveFilterForm
{
public:
    explicit TFormRemoveEdge(QWidget* parent = nullptr);

    TMyRadButton ButHor{&GroupBox1};
    TMyRadButton ButVert{&GroupBox1};
    TMyRadButton ButFree{&GroupBox1};
    vcl::TLabel LabWidth{&GroupBox1};
    TNumEdit EdWidth{&GroupBox1};
    TXMButton ButApply{&GroupBox1};
    TXMButton ButUndo{&GroupBox1};

    void ModeClick(TMyRadButton& button);
    void ButUndoClick();
    void SetDocument(const TLiveLaunch& launch) override;

    TRemoveEdgeEngine Engine{this, *this};

protected:
    int32_t ListIndex(int32_t index) override;
    void FormCreate() override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ApplyLooks();
};

} // namespace ov
