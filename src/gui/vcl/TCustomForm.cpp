#include "vcl/TCustomForm.h"

#include "vcl/FormRegistry.h"
#include "vcl/QtInput.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

namespace ov::vcl {

// Gives each form with KeyPreview the keys of its controls before them. An
// application event filter sees a key event once for every widget it is
// offered to on its way up the parents; the form previews it only at the
// first, the focus widget of its window (or the window itself when nothing in
// it has the focus).
class TFormKeyPreview : public QObject
{
public:
    static void InstallOnce()
    {
        static QPointer<TFormKeyPreview> installed;
        if (installed || !QCoreApplication::instance()) return;
        installed = new TFormKeyPreview(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(installed);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !IsFirstReceiver(*widget)) return false;
        TCustomForm* form = ParentForm(widget);
        if (!form || !form->KeyPreview || !InFormsWindow(*form, *widget)) return false;
        return form->PreviewKey(*static_cast<QKeyEvent*>(event));
    }

private:
    using QObject::QObject;

    // Whether Widget is shown by the form's own window: the form itself, or
    // a popup opened from a control inside it (a combo box's list, an edit's
    // menu), which takes the keys while its form keeps the focus. A window of
    // its own made over the form (a file dialog, a message box) takes its
    // keys itself: its Esc cancels it and reaches no form beneath.
    static bool InFormsWindow(const TCustomForm& form, const QWidget& widget)
    {
        const QWidget* window = widget.window();
        while (window->windowType() == Qt::Popup && window->parentWidget() != nullptr)
            window = window->parentWidget()->window();
        return window == form.Widget().window();
    }

    static bool IsFirstReceiver(const QWidget& widget)
    {
        const QWidget* window = widget.window();
        const QWidget* first = window->focusWidget();
        return &widget == (first ? first : window);
    }
};

TCustomForm::TCustomForm(QWidget& self) : TControl(self, nullptr)
{
    detail::RegisterForm(this);
    TFormKeyPreview::InstallOnce();
}

TCustomForm::~TCustomForm()
{
    // Components that outlive this part of the form (Qt children deleted by
    // the base classes) must not reach back into it.
    for (TComponent* c : components_)
        c->owner_ = nullptr;
    detail::UnregisterForm(this);
}

void TCustomForm::RemoveComponent(TComponent* component)
{
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
}

void TCustomForm::RunCreate()
{
    if (created_) return;
    created_ = true;
    FormCreate();
}

void TCustomForm::RunDestroy()
{
    if (destroyed_) return;
    destroyed_ = true;
    FormDestroy();
    DetachControls();
}

// The form's members die before its Qt children, and a control that loses a
// page, a row or the focus as its neighbours go still signals: a handler of
// the form would then reach members already gone. From here on no control
// of the form signals or filters events into it.
void TCustomForm::DetachControls()
{
    QWidget& self = Widget();
    for (QObject* child : self.findChildren<QObject*>()) {
        QObject::disconnect(child, nullptr, &self, nullptr);
        child->removeEventFilter(&self);
    }
}

void TCustomForm::Release()
{
    Widget().deleteLater();
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    return canClose;
}

void TCustomForm::ShowHooks()
{
    RunCreate();
    FormShow();
}

void TCustomForm::CloseHooks(QCloseEvent& event)
{
    event.ignore();
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) return;
    TCloseAction action = caHide;
    FormClose(action);
    switch (action) {
    case caNone:
        return;
    case caHide:
        event.accept();
        return;
    case caFree:
        event.accept();
        Release();
        return;
    case caMinimize:
        FrameWindow().showMinimized();
        return;
    }
}

bool TCustomForm::PreviewKey(QKeyEvent& event)
{
    const TShiftState shift = ShiftStateOf(event.modifiers());
    int32_t key = VirtualKeyOf(event);
    if (event.type() == QEvent::KeyRelease) {
        if (event.isAutoRepeat() || key == 0) return false;
        FormKeyUp(key, shift);
        return key == 0;
    }
    if (key != 0) {
        FormKeyDown(key, shift);
        if (key == 0) return true;
    }
    char16_t ch = KeyCharOf(event);
    if (ch == 0 || (NoShiftCtrlAlt(event) && ButtonTakesKey(ch))) return false;
    FormKeyPress(ch);
    return ch == 0;
}

} // namespace ov::vcl
