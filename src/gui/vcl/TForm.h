#pragma once

#include "vcl/Events.h"
#include "vcl/KeyCodes.h"
#include "vcl/ModalResult.h"
#include "vcl/TControl.h"

#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

class QEventLoop;

namespace ov::vcl {

class TButton;
class TFormKeyPreview;
class TMainMenu;

// Where a form goes when it is shown: where it was put, at the centre of the
// screen, or at the centre of the main window (of the screen while there is
// none).
enum TPosition : uint8_t
{
    poDesigned,
    poScreenCenter,
    poMainFormCenter
};

// What closing a form does, as FormClose leaves it: nothing (the form stays),
// hide it, free it (deleted from the event loop) or minimise it.
enum TCloseAction : uint8_t
{
    caNone,
    caHide,
    caFree,
    caMinimize
};

// The platform form every window of the program derives from: a QDialog that
// is shown modeless (Show) or modal (ShowModal) and calls the VCL's form hooks
// at the VCL's moments.
//
// Making a form. A C++ constructor cannot call the derived class's overrides,
// so forms are made with CreateForm, which constructs the form and then calls
// FormCreate once, and calls FormDestroy once before the form's destructors
// run, however it is deleted (delete, Release, caFree, its Qt parent):
//
//   class TFormGauss : public TForm
//   {
//   public:
//       explicit TFormGauss(QWidget* parent) : TForm(parent) { /* controls, connections */ }
//   protected:
//       void FormCreate() override { /* translate, read settings */ }
//   };
//   TFormGauss* form = CreateForm<TFormGauss>(mainWindow);
//
// A form made by its constructor alone gets FormCreate at its first show and
// never FormDestroy. Do not mark form classes final: CreateForm derives from them.
//
// Hooks, in the order they come:
//   FormCreate                   once, after construction (CreateForm)
//   FormShow                     each time the form is about to be shown
//   FormCloseQuery(canClose)     on Close, or when a modal form's ModalResult is set;
//                                canClose = false keeps the form open
//   FormClose(action)            then, with action caHide; the handler may change it
//   FormDestroy                  once, before the form is destroyed
// With KeyPreview the form sees every key of its controls before them:
//   FormKeyDown(key, shift)      key down: a VK_ key number; 0 swallows the key
//   FormKeyPress(key)            the character typed; 0 swallows it. Not called
//                                for the Enter or Esc that a button will take
//   FormKeyUp(key, shift)        key up (not for auto-repeat)
//
// Dialog keys: Enter (no Shift, Ctrl or Alt) that no control takes clicks the
// focused button, else the Default button; Esc clicks the Cancel button. A
// button's click sets the form's ModalResult to the button's ModalResult.
class TForm : public QDialog, public TControl
{
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // The caption in the title bar.
    QString Text() const override { return windowTitle(); }
    void SetText(const QString& text) override { setWindowTitle(text); }

    // The components this form owns, in creation order: controls made with a
    // parent inside the form, timers made with the form as owner. The
    // translation walk and the control-state store go through this list, not
    // through Qt's children.
    const std::vector<TComponent*>& Components() const { return components_; }

    // The form sees its controls' keys first (see the hooks above).
    bool KeyPreview = false;
    // Applied at every show, before FormShow.
    TPosition Position = poDesigned;

    // The form's menu bar: the first TMainMenu made with the form as owner,
    // unless the form chooses another; nullptr when it has none.
    TMainMenu* Menu = nullptr;

    // Shows the form modeless and brings it to the front.
    void Show();
    void Hide() { hide(); }
    // Asks the form to close: a modal form gets ModalResult mrCancel; a modeless
    // one runs FormCloseQuery and FormClose and does what the action says.
    void Close();
    // Frees the form from the event loop once the current event is done.
    void Release();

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

    // The look every form of the program takes when it is made (its
    // FormCreate calls this): the title bar of the dark or light look chosen
    // for all forms, and at a screen scale of 175 % or more the pictures of
    // its buttons drawn twice as large.
    void PrepareLook();
    // The window system draws the title bar; the form keeps its look.
    bool DarkTitleBar() const { return darkTitleBar_; }

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormCloseQuery(bool& /*canClose*/) {}
    virtual void FormClose(TCloseAction& /*action*/) {}
    virtual void FormDestroy() {}
    virtual void FormKeyDown(int32_t& /*key*/, TShiftState /*shift*/) {}
    virtual void FormKeyPress(char16_t& /*key*/) {}
    virtual void FormKeyUp(int32_t& /*key*/, TShiftState /*shift*/) {}

    // Moves the form as Position says.
    void ApplyPosition();

    // The calls CreateForm makes; each runs its hook once.
    void RunCreate();
    void RunDestroy();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TComponent;
    friend class TFormKeyPreview;

    void AddComponent(TComponent* component) { components_.push_back(component); }
    void RemoveComponent(TComponent* component);
    // FormCloseQuery and FormClose for the end of a modal show; false when the
    // form stays open.
    bool CloseModal();
    // The key preview of one key event; true when the form swallowed it.
    bool PreviewKey(QKeyEvent& event);
    // Whether a button takes this Enter or Esc.
    bool ButtonTakesKey(char16_t key) const;

    std::vector<TComponent*> components_;
    TModalResult modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    bool inModal_ = false;
    bool created_ = false;
    bool destroyed_ = false;
    bool darkTitleBar_ = false;
};

// The title-bar look that forms take in PrepareLook; light at start.
void SetFormsDarkTitleBar(bool dark);
bool FormsDarkTitleBar();

namespace detail {

// The most derived class of every form made by CreateForm: its constructor
// runs after the whole form is built and its destructor before any part of it
// is torn down, so both hooks reach the form's own overrides.
template <class T> class TFormHolder : public T
{
public:
    template <class... Args> explicit TFormHolder(Args&&... args) : T(std::forward<Args>(args)...)
    {
        this->RunCreate();
    }
    ~TFormHolder() override { this->RunDestroy(); }
};

} // namespace detail

// Makes a form of class T (see TForm): T's constructor with Args, then
// FormCreate. The form belongs to its Qt parent, or to the caller without one.
template <class T, class... Args> T* CreateForm(Args&&... args)
{
    return new detail::TFormHolder<T>(std::forward<Args>(args)...);
}

// Test hook: called with each form that ShowModal has just shown, before it
// waits for a result. The hook may set the form's ModalResult, fire timers or
// post events, so a test answers modal forms without a person. Empty: none.
using TModalHook = std::function<void(TForm&)>;
void SetModalHook(TModalHook hook);

} // namespace ov::vcl
