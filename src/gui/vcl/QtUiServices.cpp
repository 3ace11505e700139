#include "vcl/QtUiServices.h"

#include "vcl/KeyCodes.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <iterator>

namespace ov::vcl {

namespace {

struct TButtonPair
{
    int32_t Id;
    QMessageBox::StandardButton Button;
};

constexpr TButtonPair kButtons[] = {
    {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
    {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},
};

QMessageBox::StandardButton StandardButtonOf(int32_t id)
{
    const auto* it = std::find_if(std::begin(kButtons), std::end(kButtons),
                                  [id](const TButtonPair& p) { return p.Id == id; });
    return it == std::end(kButtons) ? QMessageBox::NoButton : it->Button;
}

QMessageBox::Icon IconOf(uint32_t flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

std::unique_ptr<QMessageBox> CreateMessageBox(const std::string& caption, const std::string& text,
                                              uint32_t flags)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(QString::fromStdString(caption));
    // Texts come from files, devices and error messages: never read them as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(text));
    box->setIcon(IconOf(flags));
    const std::vector<int32_t> ids = MessageBoxButtonIds(flags);
    for (int32_t id : ids)
        box->addButton(StandardButtonOf(id));
    box->setDefaultButton(StandardButtonOf(ids.front()));
    // Task-modal boxes block every window of the program. The others would be
    // modal to an owner window only, which a box without an owner cannot be,
    // so they block the whole program too.
    box->setWindowModality(Qt::ApplicationModal);
    if (flags & MB_TOPMOST) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

int32_t ButtonIdOf(QMessageBox::StandardButton button)
{
    const auto* it = std::find_if(std::begin(kButtons), std::end(kButtons),
                                  [button](const TButtonPair& p) { return p.Button == button; });
    return it == std::end(kButtons) ? 0 : it->Id;
}

bool ModifiersHoldKey(Qt::KeyboardModifiers modifiers, int32_t virtualKey)
{
    switch (virtualKey) {
    case VK_SHIFT:
        return modifiers.testFlag(Qt::ShiftModifier);
    case VK_CONTROL:
        return modifiers.testFlag(Qt::ControlModifier);
    case VK_MENU:
        return modifiers.testFlag(Qt::AltModifier);
    default:
        return false;
    }
}

TQtUiServices::~TQtUiServices()
{
    if (overriding_) QGuiApplication::restoreOverrideCursor();
}

int32_t TQtUiServices::MessageBox(const std::string& caption, const std::string& text, uint32_t flags)
{
    const std::unique_ptr<QMessageBox> box = CreateMessageBox(caption, text, flags);
    box->exec();
    const int32_t id = ButtonIdOf(box->standardButton(box->clickedButton()));
    if (id != 0) return id;
    // Closed without a button: Cancel where the box has one, as on Windows.
    const std::vector<int32_t> ids = MessageBoxButtonIds(flags);
    return std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end() ? IDCANCEL : ids.front();
}

void TQtUiServices::SetCursor(TCursorKind kind)
{
    if (kind == TCursorKind::Default) {
        if (overriding_) QGuiApplication::restoreOverrideCursor();
        overriding_ = false;
        return;
    }
    const QCursor cursor(kind == TCursorKind::Wait ? Qt::WaitCursor : Qt::BusyCursor);
    if (overriding_)
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
    overriding_ = true;
}

bool TQtUiServices::IsKeyDown(int32_t virtualKey)
{
    return ModifiersHoldKey(QGuiApplication::queryKeyboardModifiers(), virtualKey);
}

void TQtUiServices::Beep()
{
    QApplication::beep();
}

} // namespace ov::vcl
