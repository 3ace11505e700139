#pragma once

#include "dialogs/LiveFilterFrame.h"

#include <cstdint>
#include <span>

namespace ov {

// What a colour live dialog sets in its window beyond the frame's calls.
class IColourLiveControls
{
public:
    virtual void SetBoxChecked(int32_t index, bool checked) = 0;

protected:
    ~IColourLiveControls() = default;
};

// The live dialogs that change the colours of a colour image. They depart
// from the frame as a family: no Preview or Realtime button, every change
// previews at once while the form is visible, OK never previews again, and
// whether anything was previewed (Compare shown) decides the close:
//
//   form FormShow        -> Engine.FormShow()            (previews when the start values act)
//   edit change          -> sync the bar; Engine.ParameterChanged(i)
//   box or list click    -> Engine.ControlClicked(focused)
//   OK                   -> Engine.OkClick()
//
// Closing after OK with a preview recomputes the range, re-renders and marks
// the image modified; without OK after a preview restores the undo image;
// without any preview leaves the image and the launcher's undo level alone.
class TColourLiveEngine : public TLiveFilterFrame
{
public:
    TColourLiveEngine(TLiveDialog kind, const ILiveDialog* owner, ILiveFilterWindow& window,
                      IColourLiveControls& controls, std::span<const TLiveParameter> parameters);

    // The form is visible: changes preview from now on.
    bool Visible() const { return visible_; }

    void FormShow();
    // Parameter Index's edit changed (its track bar already follows).
    void ParameterChanged(int32_t index);
    // A box or list of the dialog was clicked; only the user's click (the
    // control focused) previews.
    void ControlClicked(bool focused);
    void OkClick();

protected:
    IColourLiveControls& Controls() const { return controls_; }
    // Whether the values shown at opening change the image (then the first
    // preview runs as the form shows).
    virtual bool StartPreviews() const = 0;
    // OK's first step, before the values are stored.
    virtual void BeforeOk() {}
    // The history item is appended as the accepted dialog closes (after a
    // preview only) instead of at OK.
    virtual bool HistoryAtClose() const { return false; }
    // One preview now.
    void PreviewNow() { ButPreviewClick(); }

    void Closing() override;

private:
    IColourLiveControls& controls_;
    bool visible_ = false;
};

} // namespace ov
