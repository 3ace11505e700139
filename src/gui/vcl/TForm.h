#pragma once

#include "vcl/Events.h"
#include "vcl/ModalResult.h"
#include "vcl/TCreateParams.h"
#include "vcl/TCustomForm.h"

#include <QDialog>

#include <functional>

class QEventLoop;

namespace ov::vcl {

class TButton;

// Where a form goes when it is shown: where it was put, at the centre of the
// screen, or at the centre of the main window (of the screen while there is
// none).
enum TPosition : uint8_t
{
    poDesigned,
    poScreenCenter,
    poMainFormCenter
};

// The form of dialogs and tool windows: the program's form mechanism
// (TCustomForm: hooks, components, key preview) over a QDialog that is shown
// modeless (Show) or modal (ShowModal).
//
// Besides the hooks of TCustomForm, a modal form runs FormCloseQuery and
// FormClose when its ModalResult is set.
//
// Dialog keys: Enter (no Shift, Ctrl or Alt) that no control takes clicks the
// focused button, else the Default button; Esc clicks the Cancel button. A
// button's click sets the form's ModalResult to the button's ModalResult.
// FormKeyPress is not called for the Enter or Esc that a button will take.
class TForm : public QDialog, public TCustomForm
{
public:
    explicit TForm(QWidget* parent = nullptr);

    // Applied at every show, before FormShow.
    TPosition Position = poDesigned;

    // Shows the form modeless and brings it to the front.
    void Show();
    // Show, restoring the form first when it is minimised.
    void ShowRestored();
    void Hide() { hide(); }
    // Asks the form to close: a modal form gets ModalResult mrCancel; a modeless
    // one runs FormCloseQuery and FormClose and does what the action says.
    void Close();

    // Shows the form modal and returns once it is closed, with its ModalResult
    // (mrCancel when the form was closed from the title bar or the
    // application quit). Throws EOrvetica "Cannot make a visible window modal"
    // for a form already shown.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    // Stores the result; on a modal form a result other than mrNone then
    // closes the form (FormCloseQuery and FormClose may refuse, and the result
    // goes back to mrNone).
    void SetModalResult(TModalResult result);
    bool Modal() const { return inModal_; }

    // The visible, enabled button that Enter or Esc presses; nullptr when none.
    TButton* DefaultButton() const;
    TButton* CancelButton() const;

    // Placement helpers (FormPlacement.cpp).
    // The focused control of the form is a text edit (one line or more);
    // false when none has the focus.
    bool ActiveIsEdit() const;
    // Centred on Other, nothing without one.
    void CenterOnForm(const QWidget* other);
    // Moves the form to (Left, Top) (Position becomes poDesigned), then as
    // little as needed to lie fully on its monitor. Nothing for (0, 0) or
    // while Shift and Ctrl are both held (the person wants the form where
    // the platform puts it).
    void PlaceAt(int32_t left, int32_t top);
    // Covers the whole monitor of the main window (not only its work area)
    // without taking the focus; nothing when there is no main window.
    void FillMainMonitor();

    // The extended styles the form's window was made with (CreateParams);
    // 0 before its first show.
    uint32_t ExStyle() const { return createParams_.ExStyle; }
    void setVisible(bool visible) override;

protected:
    // Moves the form as Position says.
    void ApplyPosition();
    // Asked once, just before the form's window is first shown. With
    // WS_EX_APPWINDOW the window is a window of its own (no dialog kept
    // above another), so that the window system gives it a task-bar button.
    virtual void CreateParams(TCreateParams& /*params*/) {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool ButtonTakesKey(char16_t key) const override;

private:
    // FormCloseQuery and FormClose for the end of a modal show; false when the
    // form stays open.
    bool CloseModal();

    TModalResult modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    bool inModal_ = false;
    TCreateParams createParams_;
    bool paramsAsked_ = false;
    bool shownBefore_ = false;
};

// Test hook: called with each form that ShowModal has just shown, before it
// waits for a result. The hook may set the form's ModalResult, fire timers or
// post events, so a test answers modal forms without a person. Empty: none.
using TModalHook = std::function<void(TForm&)>;
void SetModalHook(TModalHook hook);

} // namespace ov::vcl
