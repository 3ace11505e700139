#include "vcl/TMDIChildForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QVariant>

namespace ov::vcl {

namespace {

// Qt defers a child's activation while its frame window is not the active
// window (a camera or script window has the focus), so the area's current
// child would stay the old one; the VCL activates the child at once, and a
// frame that arrives meanwhile must count as the active image.
constexpr const char* kFrontChildProperty = "ovFrontChild";

void RecordFrontChild(QMdiArea& area, QMdiSubWindow* window)
{
    area.setProperty(kFrontChildProperty, QVariant::fromValue(static_cast<QObject*>(window)));
}

QMdiSubWindow* RecordedFrontChild(const QMdiArea& area)
{
    const auto* recorded = area.property(kFrontChildProperty).value<QObject*>();
    for (QMdiSubWindow* window : area.subWindowList())
        if (window == recorded && !window->isHidden()) return window;
    return nullptr;
}

} // namespace

TMDIChildForm::TMDIChildForm(QMdiArea& area, QMdiSubWindow* frame)
    : QWidget(nullptr), TCustomForm(static_cast<QWidget&>(*this)), area_(&area),
      subWindow_(frame != nullptr ? frame : new QMdiSubWindow)
{
    // The frame is freed by Release (caFree), never by a plain close, so
    // that a form whose FormClose leaves caHide stays alive.
    subWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
    subWindow_->setWidget(this);
    subWindow_->installEventFilter(this);
    area.addSubWindow(subWindow_);
    subWindow_->hide();
    QObject::connect(&area, &QMdiArea::subWindowActivated, this,
                     [this](QMdiSubWindow* window) { AreaActivated(window); });
}

void TMDIChildForm::Show()
{
    // The VCL's order: the form hears it is shown before it is activated,
    // which the area does as the frame appears.
    if (!SubWindow().isVisible()) {
        ShowHooks();
        showHooksRun_ = true;
    }
    const QMdiSubWindow* current = area_ ? area_->currentSubWindow() : nullptr;
    if (current != nullptr && current != subWindow_ && current->isMaximized())
        subWindow_->showMaximized();
    else
        subWindow_->show();
    QWidget::show();
    showHooksRun_ = false;
    BringToFront();
}

void TMDIChildForm::Close()
{
    subWindow_->close();
}

void TMDIChildForm::BringToFront()
{
    subWindow_->raise();
    if (!area_) return;
    RecordFrontChild(*area_, subWindow_);
    area_->setActiveSubWindow(subWindow_);
    // The frame, activated again after a dialog or another top-level window,
    // hands the focus back to where it was and activates that child: it must
    // be this one.
    if (!subWindow_->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != subWindow_)
        subWindow_->setFocus(Qt::OtherFocusReason);
}

void TMDIChildForm::Release()
{
    subWindow_->deleteLater();
}

TWindowState TMDIChildForm::WindowState() const
{
    if (subWindow_->isMinimized()) return TWindowState::wsMinimized;
    if (subWindow_->isMaximized()) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TMDIChildForm::SetWindowState(TWindowState state)
{
    switch (state) {
    case TWindowState::wsNormal:
        subWindow_->showNormal();
        break;
    case TWindowState::wsMinimized:
        subWindow_->showMinimized();
        break;
    case TWindowState::wsMaximized:
        subWindow_->showMaximized();
        break;
    }
}

void TMDIChildForm::SetClientSize(int32_t width, int32_t height)
{
    // The frame as the style draws it (the sub-window's margins round its
    // form): a frame not yet shown has not laid its form out, so the two
    // sizes would tell nothing.
    const QMargins frame = subWindow_->contentsMargins();
    subWindow_->resize(width + frame.left() + frame.right(), height + frame.top() + frame.bottom());
    resize(width, height);
}

void TMDIChildForm::SetFramePos(int32_t left, int32_t top)
{
    subWindow_->move(left, top);
}

void TMDIChildForm::SetMinFrameSize(int32_t width, int32_t height)
{
    subWindow_->setMinimumSize(width, height);
}

int32_t TMDIChildForm::MinFrameWidth() const
{
    return subWindow_->minimumWidth();
}

int32_t TMDIChildForm::MinFrameHeight() const
{
    return subWindow_->minimumHeight();
}

QWidget& TMDIChildForm::FrameWindow()
{
    return *subWindow_;
}

void TMDIChildForm::showEvent(QShowEvent* event)
{
    if (!event->spontaneous() && !showHooksRun_) ShowHooks();
    QWidget::showEvent(event);
}

void TMDIChildForm::closeEvent(QCloseEvent* event)
{
    CloseHooks(*event);
}

void TMDIChildForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

bool TMDIChildForm::eventFilter(QObject* watched, QEvent* event)
{
    // A change of the frame's state (maximised, minimised) resizes the form
    // or not; the form hears of it either way.
    if (watched == subWindow_ && event->type() == QEvent::WindowStateChange) FormResize();
    return QWidget::eventFilter(watched, event);
}

void TMDIChildForm::AreaActivated(QMdiSubWindow* window)
{
    const bool nowActive = window == subWindow_;
    if (nowActive == active_) return;
    if (!nowActive) {
        active_ = false;
        FormDeactivate();
        return;
    }
    // The window that loses the activation hears it first, whichever form
    // the area told first.
    if (area_) {
        RecordFrontChild(*area_, subWindow_);
        for (TMDIChildForm* other : MDIChildForms(*area_))
            if (other != this && other->active_) other->AreaActivated(window);
    }
    active_ = true;
    FormActivate();
}

std::vector<TMDIChildForm*> MDIChildForms(const QMdiArea& area)
{
    std::vector<TMDIChildForm*> forms;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::ActivationHistoryOrder))
        if (auto* form = dynamic_cast<TMDIChildForm*>(window->widget())) forms.push_back(form);
    return forms;
}

TMDIChildForm* ActiveMDIChildForm(const QMdiArea& area)
{
    QMdiSubWindow* window = RecordedFrontChild(area);
    if (window == nullptr) window = area.currentSubWindow();
    return window != nullptr ? dynamic_cast<TMDIChildForm*>(window->widget()) : nullptr;
}

} // namespace ov::vcl
