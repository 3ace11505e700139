#include "vcl/TForm.h"

#include "vcl/Application.h"
#include "vcl/EOrvetica.h"
#include "vcl/QtInput.h"
#include "vcl/TButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace ov::vcl {

namespace {

TModalHook& ModalHook()
{
    static TModalHook hook;
    return hook;
}

// The frame a form had when it was last hidden, kept on the form.
constexpr const char* kLastFrameMargins = "ovLastFrameMargins";

// The frame the window system has drawn round Window; none before it has.
QMargins FrameMarginsOf(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

// The frame the window system draws round Form: the one it has, else the one
// it had when last shown, else the main window's.
QMargins ExpectedFrameMargins(const TForm& form)
{
    if (const QMargins margins = FrameMarginsOf(form); !margins.isNull()) return margins;
    if (const QVariant kept = form.property(kLastFrameMargins); kept.isValid()) return kept.value<QMargins>();
    const QWidget* main = ApplicationMainWindow();
    if (main == nullptr || main == &form || !main->isVisible()) return {};
    // Before its first showing the form has the frame of the main window,
    // less the grip a window manager may add below a window that can be
    // resized when the form cannot be.
    QMargins margins = FrameMarginsOf(*main);
    if (form.minimumSize() == form.maximumSize())
        margins.setBottom(std::min(margins.bottom(), margins.left()));
    return margins;
}

template <class Pred> TButton* FirstUsableButton(const std::vector<TComponent*>& components, Pred pred)
{
    for (TComponent* c : components) {
        auto* button = dynamic_cast<TButton*>(c);
        if (button && pred(*button) && button->isVisible() && button->isEnabled()) return button;
    }
    return nullptr;
}

// A form made without a parent belongs to the program's main window, as the
// window system is told: it stays in front of the main window however the
// user clicks there, rather than going behind it. A modal form belongs to
// the window the user worked in, which it blocks. A window of its own
// (WS_EX_APPWINDOW) belongs to nobody.
void KeepAboveOwner(TForm& form)
{
    if (form.parentWidget() != nullptr || (form.ExStyle() & WS_EX_APPWINDOW) != 0) return;
    const auto usable = [&form](QWidget* w) {
        return w != nullptr && w != &form && w->isVisible() && w->windowHandle() != nullptr;
    };
    QWidget* owner = nullptr;
    if (form.windowModality() != Qt::NonModal) owner = QApplication::activeWindow();
    if (!usable(owner)) owner = ApplicationMainWindow();
    if (!usable(owner)) return;
    form.winId();
    if (QWindow* window = form.windowHandle(); window != nullptr && window != owner->windowHandle())
        window->setTransientParent(owner->windowHandle());
}

} // namespace

void SetModalHook(TModalHook hook)
{
    ModalHook() = std::move(hook);
}

TForm::TForm(QWidget* parent) : QDialog(parent), TCustomForm(static_cast<QWidget&>(*this)) {}

void TForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TForm::ShowRestored()
{
    if (isMinimized()) showNormal();
    Show();
}

void TForm::Close()
{
    close();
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
    // The frame is centred, and the window placed by its inside: placed by
    // its frame's corner before the window system knows that frame (at the
    // first showing, or once it has let go of a hidden window's frame), it
    // would take the corner for the inside's and show the window off centre.
    const QMargins margins = ExpectedFrameMargins(*this);
    QRect frame = geometry().marginsAdded(margins);
    frame.moveCenter(area.center());
    setGeometry(frame.marginsRemoved(margins));
}

void TForm::setVisible(bool visible)
{
    // Whatever FormCreate does to the window (its flags, its parent) is done
    // before the window is shown: a window changed while it is being shown
    // is made again and stays unpainted.
    if (visible) RunCreate();
    const bool asking = visible && !std::exchange(paramsAsked_, true);
    if (asking) {
        CreateParams(createParams_);
        if ((createParams_.ExStyle & WS_EX_APPWINDOW) != 0)
            setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    }
    // The frame is taken while the window system still draws it: hidden,
    // the window may lose it.
    if (!visible && isVisible())
        if (const QMargins margins = FrameMarginsOf(*this); !margins.isNull())
            setProperty(kLastFrameMargins, QVariant::fromValue(margins));
    if (visible && !isVisible()) {
        KeepAboveOwner(*this);
        // A form shown before comes back where the user or the code left it.
        // Qt would centre a form that nobody placed anew at every showing,
        // placing it by its frame's corner, which an X11 window manager may
        // take for the corner of the window inside the frame: the form would
        // come back elsewhere, a title bar lower.
        if (shownBefore_) setAttribute(Qt::WA_Moved);
    }
    QDialog::setVisible(visible);
    // A window made for a parent is kept above it and shares its task-bar
    // button; one of its own is nobody's.
    if (asking && (createParams_.ExStyle & WS_EX_APPWINDOW) != 0 && windowHandle() != nullptr)
        windowHandle()->setTransientParent(nullptr);
    // A form hidden while it had the focus, and shown again before another
    // window took it, gets no new focus from the window system: it is made
    // the active window here, else its controls would take no keys. Only
    // the window that has the focus itself: a tool window counts as active
    // while its owner has the focus, and made active here without the focus
    // it would take the keys from its owner and, hidden, leave them with
    // nobody.
    if (visible && windowHandle() != nullptr && QGuiApplication::focusWindow() == windowHandle() &&
        QApplication::activeWindow() != this)
        QApplication::setActiveWindow(this);
}

void TForm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        RunCreate();
        ApplyPosition();
        ShowHooks();
    }
    QDialog::showEvent(event);
    if (!event->spontaneous()) shownBefore_ = true;
}

void TForm::closeEvent(QCloseEvent* event)
{
    if (inModal_) {
        event->ignore();
        SetModalResult(mrCancel);
        return;
    }
    CloseHooks(*event);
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

TButton* TForm::DefaultButton() const
{
    return FirstUsableButton(Components(), [](const TButton& b) { return b.Default(); });
}

TButton* TForm::CancelButton() const
{
    return FirstUsableButton(Components(), [](const TButton& b) { return b.Cancel; });
}

bool TForm::ButtonTakesKey(char16_t key) const
{
    if (key == u'\r')
        return DefaultButton() || qobject_cast<QPushButton*>(QApplication::focusWidget()) != nullptr;
    if (key == u'\x1b') return CancelButton() != nullptr;
    return false;
}

} // namespace ov::vcl
