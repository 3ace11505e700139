#pragma once

#include "vcl/KeyCodes.h"
#include "vcl/TControl.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QCloseEvent;
class QKeyEvent;

namespace ov::vcl {

class TFormKeyPreview;
class TMainMenu;

// What closing a form does, as FormClose leaves it: nothing (the form stays),
// hide it, free it (deleted from the event loop) or minimise it.
enum TCloseAction : uint8_t
{
    caNone,
    caHide,
    caFree,
    caMinimize
};

// The one form mechanism of the program, over whichever Qt window the form
// is: the VCL's form hooks at the VCL's moments, the component list and the
// key preview. TForm puts it over a QDialog (dialogs and tool windows), the
// MDI child form over a QWidget inside a QMdiSubWindow, the main window over
// a QMainWindow. Every form is listed by LiveForms.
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
//   FormCloseQuery(canClose)     on Close; canClose = false keeps the form open
//   FormClose(action)            then, with action caHide; the handler may change it
//   FormDestroy                  once, before the form is destroyed
// With KeyPreview the form sees every key of its controls before them:
//   FormKeyDown(key, shift)      key down: a VK_ key number; 0 swallows the key
//   FormKeyPress(key)            the character typed; 0 swallows it
//   FormKeyUp(key, shift)        key up (not for auto-repeat)
class TCustomForm : public TControl
{
public:
    ~TCustomForm() override;

    // The caption in the title bar.
    QString Text() const override { return Widget().windowTitle(); }
    void SetText(const QString& text) override { Widget().setWindowTitle(text); }

    // The components this form owns, in creation order: controls made with a
    // parent inside the form, timers made with the form as owner. The
    // translation walk and the control-state store go through this list, not
    // through Qt's children.
    const std::vector<TComponent*>& Components() const { return components_; }

    // The form sees its controls' keys first (see the hooks above).
    bool KeyPreview = false;

    // The page of the help that tells about this form; 0 for none.
    int32_t HelpContext = 0;

    // The form's menu bar: the first TMainMenu made with the form as owner,
    // unless the form chooses another; nullptr when it has none.
    TMainMenu* Menu = nullptr;

    // Frees the form from the event loop once the current event is done.
    virtual void Release();

    // Asks the form whether it may close (FormCloseQuery) without closing
    // it: an MDI frame asks all its children before any of them goes.
    bool CloseQuery();

    // The look every form of the program takes when it is made (its
    // FormCreate calls this): the dark title bar when dark title bars are on
    // (ApplyDarkTitleBar), and at a screen scale of 175 % or more the glyphs
    // of its buttons doubled: speed buttons with SpeedGlyphs (and the
    // platform's buttons with icons), drawn push buttons with DrawnGlyphs;
    // the drawn buttons keep a glyph that comes from a named icon.
    void PrepareLook(bool speedGlyphs = true, bool drawnGlyphs = true);
    // The title bar's look as last requested; the window system draws it.
    bool DarkTitleBar() const { return darkTitleBar_; }
    // Memos, list boxes and text editors of the form in light text on
    // 0x383838 (Dark) or in the window colours; nothing when Dark is the
    // editors' current state (EditorsDark).
    void SetEditorsDark(bool dark);
    // Every drawn push button of the form paints again (after a change of
    // the button style).
    void RefreshDrawnButtons();

protected:
    // Self is the Qt window that is this form, still under construction.
    explicit TCustomForm(QWidget& self);

    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormCloseQuery(bool& /*canClose*/) {}
    virtual void FormClose(TCloseAction& /*action*/) {}
    virtual void FormDestroy() {}
    virtual void FormKeyDown(int32_t& /*key*/, TShiftState /*shift*/) {}
    virtual void FormKeyPress(char16_t& /*key*/) {}
    virtual void FormKeyUp(int32_t& /*key*/, TShiftState /*shift*/) {}

    // The calls CreateForm makes; each runs its hook once.
    void RunCreate();
    void RunDestroy();

    // For the Qt window's showEvent (not a spontaneous one): FormCreate when
    // it has not run, then FormShow.
    void ShowHooks();
    // For the Qt window's closeEvent of a modeless form: FormCloseQuery and
    // FormClose, then what the action says (hide, free, minimise or stay).
    void CloseHooks(QCloseEvent& event);
    // The window that minimising shows minimised.
    virtual QWidget& FrameWindow() { return Widget(); }
    // Whether a button of the form takes this Enter or Esc (the key preview
    // leaves such keys to it).
    virtual bool ButtonTakesKey(char16_t /*key*/) const { return false; }

private:
    friend class TComponent;
    friend class TFormKeyPreview;

    void AddComponent(TComponent* component) { components_.push_back(component); }
    void RemoveComponent(TComponent* component);
    // The key preview of one key event; true when the form swallowed it.
    bool PreviewKey(QKeyEvent& event);
    void DetachControls();

    friend void ApplyDarkTitleBar(TCustomForm& form, bool dark, bool force);

    std::vector<TComponent*> components_;
    bool created_ = false;
    bool destroyed_ = false;
    bool darkTitleBar_ = false;
};

// The dark title bar state: the title-bar look that forms take in
// PrepareLook; light at start. Setting it changes no form.
void SetFormsDarkTitleBar(bool dark);
bool FormsDarkTitleBar();
// Gives Form a dark or light title bar when (Force and Dark) or Dark differs
// from the dark title bar state (see TWindowsDarkBorder).
void ApplyDarkTitleBar(TCustomForm& form, bool dark, bool force);
// ApplyDarkTitleBar(form, Dark, false) on every form with a border that is
// not an MDI child, then Dark becomes the state.
void SetAllFormsDarkTitleBar(bool dark);
// The dark editors state, false at start.
bool EditorsDark();
// SetEditorsDark on every form that is neither the MDI main form nor an MDI
// child, then Dark becomes the state.
void SetAllFormsEditorsDark(bool dark);
// RefreshDrawnButtons on every form with a border that is neither the MDI
// main form nor an MDI child.
void RefreshAllDrawnButtons();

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

// Makes a form of class T (see TCustomForm): T's constructor with Args, then
// FormCreate. The form belongs to its Qt parent, or to the caller without one.
template <class T, class... Args> T* CreateForm(Args&&... args)
{
    return new detail::TFormHolder<T>(std::forward<Args>(args)...);
}

} // namespace ov::vcl
