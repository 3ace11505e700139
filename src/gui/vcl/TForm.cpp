#include "vcl/TForm.h"

#include "base/EOrvetica.h"
#include "ui/ScreenScale.h"
#include "vcl/Application.h"
#include "vcl/FormRegistry.h"
#include "vcl/QtInput.h"
#include "vcl/TButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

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
        TForm* form = ParentForm(widget);
        if (!form || !form->KeyPreview) return false;
        return form->PreviewKey(*static_cast<QKeyEvent*>(event));
    }

private:
    using QObject::QObject;

    static bool IsFirstReceiver(const QWidget& widget)
    {
        const QWidget* window = widget.window();
        const QWidget* first = window->focusWidget();
        return &widget == (first ? first : window);
    }
};

namespace {

TModalHook& ModalHook()
{
    static TModalHook hook;
    return hook;
}

bool NoShiftCtrlAlt(const QKeyEvent& event)
{
    return (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

template <class Pred> TButton* FirstUsableButton(const std::vector<TComponent*>& components, Pred pred)
{
    for (TComponent* c : components) {
        auto* button = dynamic_cast<TButton*>(c);
        if (button && pred(*button) && button->isVisible() && button->isEnabled()) return button;
    }
    return nullptr;
}

} // namespace

void SetModalHook(TModalHook hook)
{
    ModalHook() = std::move(hook);
}

namespace {
bool formsDarkTitleBar = false;
// From this screen scale on the pictures of buttons are doubled.
constexpr int32_t kDoubleGlyphsPercent = 175;
} // namespace

void SetFormsDarkTitleBar(bool dark)
{
    formsDarkTitleBar = dark;
}

bool FormsDarkTitleBar()
{
    return formsDarkTitleBar;
}

TForm::TForm(QWidget* parent) : QDialog(parent), TControl(*this, nullptr)
{
    detail::RegisterForm(this);
    TFormKeyPreview::InstallOnce();
}

TForm::~TForm()
{
    // Components that outlive this part of the form (Qt children deleted by
    // the base classes) must not reach back into it.
    for (TComponent* c : components_)
        c->owner_ = nullptr;
    detail::UnregisterForm(this);
}

void TForm::RemoveComponent(TComponent* component)
{
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
}

void TForm::RunCreate()
{
    if (created_) return;
    created_ = true;
    FormCreate();
}

void TForm::RunDestroy()
{
    if (destroyed_) return;
    destroyed_ = true;
    FormDestroy();
}

void TForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TForm::Close()
{
    close();
}

void TForm::Release()
{
    deleteLater();
}

void TForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    if (modalLoop_ && result != mrNone) modalLoop_->quit();
}

TModalResult TForm::ShowModal()
{
    if (isVisible() || inModal_) throw EOrvetica("Cannot make a visible window modal");
    const Qt::WindowModality modality = windowModality();
    setWindowModality(Qt::ApplicationModal);
    modalResult_ = mrNone;
    inModal_ = true;
    QPointer<TForm> alive(this);
    show();
    if (alive && ModalHook()) ModalHook()(*this);
    TModalResult result = mrCancel;
    while (alive) {
        if (modalResult_ == mrNone) {
            QEventLoop loop;
            modalLoop_ = &loop;
            loop.exec(QEventLoop::DialogExec);
            if (!alive) break;
            modalLoop_ = nullptr;
            // The loop also ends when the application quits.
            if (modalResult_ == mrNone) modalResult_ = mrCancel;
        }
        if (CloseModal()) {
            result = modalResult_;
            break;
        }
    }
    if (alive) {
        inModal_ = false;
        hide();
        setWindowModality(modality);
    }
    return result;
}

bool TForm::CloseModal()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    TCloseAction action = caNone;
    if (canClose) {
        action = caHide;
        FormClose(action);
    }
    if (action == caNone) {
        modalResult_ = mrNone;
        return false;
    }
    if (action == caFree) Release();
    return true;
}

void TForm::ApplyPosition()
{
    if (Position == poDesigned) return;
    QWidget* main = Position == poMainFormCenter ? ApplicationMainWindow() : nullptr;
    QRect area;
    if (main && main != this && main->isVisible())
        area = main->frameGeometry();
    else if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void TForm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        RunCreate();
        ApplyPosition();
        FormShow();
    }
    QDialog::showEvent(event);
}

void TForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (inModal_) {
        SetModalResult(mrCancel);
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) return;
    TCloseAction action = caHide;
    FormClose(action);
    switch (action) {
    case caNone:
        return;
    case caHide:
        event->accept();
        return;
    case caFree:
        event->accept();
        Release();
        return;
    case caMinimize:
        showMinimized();
        return;
    }
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // Not QDialog's handling: there Esc closes every dialog, with or without
    // a Cancel button.
    event->ignore();
    if (!NoShiftCtrlAlt(*event)) return;
    TButton* button = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        button = DefaultButton();
    else if (event->key() == Qt::Key_Escape)
        button = CancelButton();
    if (!button) return;
    event->accept();
    button->Click();
}

void TForm::PrepareLook()
{
    darkTitleBar_ = formsDarkTitleBar;
    if (ScreenScalePercent() < kDoubleGlyphsPercent) return;
    for (TComponent* c : components_)
        if (auto* button = dynamic_cast<TButton*>(c); button && !button->icon().isNull())
            button->setIconSize(button->iconSize() * 2);
}

TButton* TForm::DefaultButton() const
{
    return FirstUsableButton(components_, [](const TButton& b) { return b.Default(); });
}

TButton* TForm::CancelButton() const
{
    return FirstUsableButton(components_, [](const TButton& b) { return b.Cancel; });
}

bool TForm::ButtonTakesKey(char16_t key) const
{
    if (key == u'\r')
        return DefaultButton() || qobject_cast<QPushButton*>(QApplication::focusWidget()) != nullptr;
    if (key == u'\x1b') return CancelButton() != nullptr;
    return false;
}

bool TForm::PreviewKey(QKeyEvent& event)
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
