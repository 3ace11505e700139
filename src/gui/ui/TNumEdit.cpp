#include "ui/TNumEdit.h"

#include "base/Colors.h"
#include "ui/NumEditLogic.h"
#include "ui/TBiButton.h"
#include "vcl/ControlColors.h"
#include "vcl/KeyState.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace ov {

namespace {

// The height of a window's thin border, in pixels.
constexpr int32_t kBorderHeight = 1;
// The frame of an edit with a 3-D border, on every side.
constexpr int32_t kFrame3D = 2;

// The character a key types as the Windows edit the program was built for
// sees it: Enter, Backspace and Esc by their key whatever the platform's text,
// Delete none, and Ctrl with a letter its control character.
char16_t TypedChar(const QKeyEvent& event, int32_t key)
{
    switch (key) {
    case vcl::VK_RETURN:
        return u'\r';
    case vcl::VK_BACK:
        return u'\b';
    case vcl::VK_ESCAPE:
        return 27;
    case vcl::VK_DELETE:
        return 0;
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier))
        return key >= vcl::VK_A && key <= vcl::VK_Z ? static_cast<char16_t>(key - vcl::VK_A + 1) : 0;
    return vcl::KeyCharOf(event);
}

// Keys that change the text without typing a character: cut, paste and the
// deletes.
bool EditsWithoutTyping(const QKeyEvent& event)
{
    static constexpr std::array kKeys = {QKeySequence::Cut,
                                         QKeySequence::Paste,
                                         QKeySequence::Delete,
                                         QKeySequence::DeleteEndOfWord,
                                         QKeySequence::DeleteEndOfLine,
                                         QKeySequence::DeleteStartOfWord,
                                         QKeySequence::DeleteCompleteLine};
    return std::any_of(kKeys.begin(), kKeys.end(),
                       [&](QKeySequence::StandardKey k) { return event.matches(k); });
}

// Focus that moves to another window or a popup and comes back: the form's
// focused control stays the same, so it neither enters nor exits.
bool FocusStaysInForm(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : TEdit(parent), button_(new TBiButton(this, nullptr))
{
    // Dropped and composed text would pass by the key filter.
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    button_->setCursor(Qt::ArrowCursor);
    button_->SetFocusControl(this);
    button_->OnButtonClick = [this](vcl::TComponent* sender) { ButtonClick(sender); };
    setText(QStringLiteral("0"));
    LayoutButton();
}

TNumEdit::~TNumEdit() = default;

double TNumEdit::GetValue()
{
    const std::string t = text().toStdString();
    double v = 0.0;
    if (!ReadNumEditText(t, v)) {
        v = ErrValue;
        if (BeepError && !t.empty()) vcl::Beep();
    }
    return CheckRange(v);
}

void TNumEdit::SetValue(double v)
{
    typed_ = false;
    const double x = CheckRange(v);
    setText(QString::fromStdString(NumEditText(x, precision_, decimals_, AlwaysSign)));
}

int32_t TNumEdit::GetIntValue()
{
    return NumEditIntValue(GetValue());
}

double TNumEdit::CheckRange(double x)
{
    return CheckNumRange(x, MinValue, MaxValue, inRange_);
}

void TNumEdit::StepUp()
{
    Step(true);
}

void TNumEdit::StepDown()
{
    Step(false);
}

void TNumEdit::Step(bool up)
{
    if (isReadOnly()) {
        vcl::Beep();
        return;
    }
    stepIsUp_ = up;
    const bool ctrl = vcl::CtrlPressed();
    if (OnIncDecClick) {
        OnIncDecClick(this);
    } else {
        const double step = NumEditStep(Increment, button_->Multiplier(), ctrl);
        SetValue(GetValue() + (up ? step : -step));
    }
    inRange_ = true;
}

void TNumEdit::SetPrecision(int32_t precision)
{
    if (precision == precision_) return;
    precision_ = precision;
    SetValue(GetValue());
}

void TNumEdit::SetDecimals(int32_t decimals)
{
    if (decimals == decimals_) return;
    decimals_ = decimals;
    SetValue(GetValue());
}

void TNumEdit::SetButtonsHidden(bool hidden)
{
    if (hidden == buttonsHidden_) return;
    buttonsHidden_ = hidden;
    button_->setVisible(!hidden);
    SetEditRect();
}

void TNumEdit::SetArrowsGrey(bool grey)
{
    button_->ArrowsGrey = grey;
}

void TNumEdit::SetEnabledLook(bool enabled)
{
    vcl::SetControlColor(*this, EnabledBackColor(enabled));
    vcl::SetControlFontColor(*this, EnabledTextColor(enabled));
    SetArrowsGrey(!enabled);
}

int32_t TNumEdit::MinimumHeight() const
{
    const int32_t h = QFontMetrics(font()).height();
    const int32_t s = QFontMetrics(QGuiApplication::font()).height();
    return h + std::min(s, h) / 4 + 4 * kBorderHeight + 2;
}

bool TNumEdit::IsValidChar(char16_t c) const
{
    return IsNumEditChar(c, AlwaysInteger, EditorEnabled);
}

void TNumEdit::ButtonClick(vcl::TComponent* sender)
{
    const auto* pair = dynamic_cast<const TBiButton*>(sender);
    if (!pair) return;
    if (pair->UpPressed())
        StepUp();
    else if (pair->DownPressed())
        StepDown();
}

void TNumEdit::KeyDown(int32_t& key, vcl::TShiftState shift)
{
    if (key == vcl::VK_UP)
        StepUp();
    else if (key == vcl::VK_DOWN)
        StepDown();
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TNumEdit::KeyPress(char16_t& key)
{
    if (!IsValidChar(key)) {
        const bool enter = key == u'\r';
        if (enter && OnConfirm) OnConfirm(this);
        key = 0;
        if (BeepError && !enter) vcl::Beep();
        return;
    }
    typed_ = true;
    if (OnKeyPress) OnKeyPress(this, key);
}

bool TNumEdit::EditingAllowed() const
{
    return EditorEnabled && !isReadOnly();
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    int32_t key = vcl::VirtualKeyOf(*event);
    const int32_t pressed = key;
    if (key != 0) {
        KeyDown(key, vcl::ShiftStateOf(event->modifiers()));
        if (key == 0) {
            event->accept();
            return;
        }
    }
    char16_t ch = TypedChar(*event, pressed);
    const char16_t typed = ch;
    if (ch != 0) {
        KeyPress(ch);
        if (ch == 0) {
            event->accept();
            return;
        }
    }
    if (!EditingAllowed() && EditsWithoutTyping(*event)) {
        event->accept();
        return;
    }
    if (ch != typed) {
        QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(QChar(ch)));
        QLineEdit::keyPressEvent(&changed);
        event->setAccepted(changed.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TNumEdit::keyReleaseEvent(QKeyEvent* event)
{
    int32_t key = vcl::VirtualKeyOf(*event);
    if (key != 0 && OnKeyUp) {
        OnKeyUp(this, key, vcl::ShiftStateOf(event->modifiers()));
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyReleaseEvent(event);
}

void TNumEdit::wheelEvent(QWheelEvent* event)
{
    // The wheel over a number edit is its own, stepping or not: it never
    // scrolls what lies beneath.
    event->accept();
    if (isReadOnly() || !ChangeOnWheel) return;
    const int delta = event->angleDelta().y();
    if (delta > 0)
        StepUp();
    else if (delta < 0)
        StepDown();
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // QLineEdit selects the text on keyboard focus by itself; here AutoSelect
    // alone decides.
    const bool keyboard =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QFocusEvent plain(QEvent::FocusIn, keyboard ? Qt::OtherFocusReason : reason);
    QLineEdit::focusInEvent(&plain);
    if (reason == Qt::PopupFocusReason) return;
    if (AutoSelect && reason != Qt::MouseFocusReason) selectAll();
    if (!FocusStaysInForm(reason) && OnEnter) OnEnter(this);
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (FocusStaysInForm(event->reason())) return;
    if (OnExit) OnExit(this);
    if (typed_) SetValue(GetValue());
}

void TNumEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    LayoutButton();
}

void TNumEdit::LayoutButton()
{
    // A hidden edit hears of no resize of its own: the spin pair is placed
    // for the grown height at once.
    const int32_t minHeight = MinimumHeight();
    if (height() < minHeight) resize(width(), minHeight);
    const int32_t w = button_->width();
    // Qt places children in the frame's coordinates, so the 3-D border's
    // client offset is added.
    if (hasFrame())
        button_->setGeometry(width() - w - kFrame3D, kFrame3D, w, height() - 2 * kFrame3D);
    else
        button_->setGeometry(width() - w, 1, w, height() - 3);
    SetEditRect();
}

void TNumEdit::SetEditRect()
{
    // The text stops 2 pixels short of the spin pair: Qt keeps that much
    // inside the margins on its own.
    const int32_t left = buttonsHidden_ ? 1 : 0;
    const int32_t right = buttonsHidden_ ? 1 : button_->width();
    setTextMargins(left, 0, right, 0);
}

int32_t TNumEdit::WidthToShow(const QString& text) const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int32_t frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this) : 0;
    // Qt's own margin of 2 on each side of the text, and a pixel for the
    // rounding of the glyphs.
    return QFontMetrics(font()).horizontalAdvance(text) + textMargins().left() + textMargins().right() +
           2 * frame + 4 + 1;
}

void TNumEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Without the editor the menu is that of a read-only edit: nothing to
    // cut, paste, delete or undo.
    const bool blocked = !EditorEnabled && !isReadOnly();
    if (blocked) setReadOnly(true);
    QMenu* menu = createStandardContextMenu();
    if (blocked) {
        setReadOnly(false);
        setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace ov
