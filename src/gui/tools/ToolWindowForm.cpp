#include "tools/ToolWindowForm.h"

#include "base/options/TOVOptions.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "documents/view/ImaPanel.h"
#include "tools/ToolWindowPlacement.h"
#include "ui/IMainForm.h"
#include "ui/Translate.h"
#include "vcl/Application.h"
#include "vcl/FormRegistry.h"
#include "vcl/KeyCodes.h"
#include "vcl/TMainWindowForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <utility>
#include <vector>

namespace ov {

namespace tool_window_form {

// How far right of a kind's first window its cascade reaches (three steps
// of 8 pixels).
constexpr int32_t kCascadeReach = 24;
// The space kept between a new window and the image or the workspace's edges.
constexpr int32_t kWorkspaceGap = 8;

QRect GlobalRect(const QWidget& widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

// The workspace of the main window (its MDI area), or none.
const QMdiArea* Workspace()
{
    const auto* main = vcl::FindForm<vcl::TMainWindowForm>();
    return main != nullptr ? qobject_cast<const QMdiArea*>(main->centralWidget()) : nullptr;
}

// The frame of the workspace's active image window; empty when none.
QRect ActiveImageRect(const QMdiArea& workspace)
{
    const QMdiSubWindow* image = workspace.activeSubWindow();
    return image != nullptr ? GlobalRect(*image) : QRect();
}

// Where a kind's first window of Size opens in the workspace Area: right of
// the Image window when the window and its cascade fit there, else against
// the workspace's right edge; near the workspace's top either way.
QPoint BesideImage(const QRect& area, const QRect& image, const QSize& size)
{
    const int32_t reach = size.width() + kCascadeReach + kWorkspaceGap;
    const int32_t rightEdge = area.right() + 1 - reach;
    const int32_t besideImage = image.right() + 1 + kWorkspaceGap;
    const int32_t left = image.isValid() && besideImage <= rightEdge ? besideImage : rightEdge;
    return {std::max(left, area.left()), area.top() + kWorkspaceGap};
}

} // namespace tool_window_form

TToolWindowForm::TToolWindowForm(const TToolWindowValues& values, TToolWindowSizes& sizes, QWidget* parent)
    : vcl::TForm(parent), PanTop(new THandlePanel(this)), values_(values), sizes_(sizes)
{
    KeyPreview = true;
    PanTop->resize(PanTop->width(), 19);
    PanTop->OnPaint = [this](vcl::TComponent*) { ChildWindow.PaintCaption(*PanTop, false); };
    PanTop->OnMouseDown = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                                 int32_t) { ChildWindow.CaptionMouseDown(*this, *PanTop, button, x); };
    PanTop->OnMouseMove = [this](vcl::TComponent*, vcl::TShiftState, int32_t x, int32_t) {
        ChildWindow.CaptionMouseMove(*PanTop, x);
    };
    PanTop->OnMouseUp = [this](vcl::TComponent*, vcl::TMouseButton button, vcl::TShiftState, int32_t x,
                               int32_t) { CaptionMouseUp(button, x); };
    PanTop->installEventFilter(this);
}

TToolWindowForm::~TToolWindowForm()
{
    if (PanTop != nullptr) PanTop->removeEventFilter(this);
}

void TToolWindowForm::StartFrame(QWidget& client, int32_t instanceCount)
{
    setWindowTitle(QString::fromStdString(Translate(values_.CaptionTag)));
    PrepareLook();
    if (values_.SizeStep == TToolSizeStep::Large && sizes_.DesignWidth == 0) {
        sizes_.DesignWidth = width();
        sizes_.DesignHeight = height();
    }
    ChildWindow.Setup(*this, *PanTop, client, instanceCount, values_.DX, values_.DY);
    TChildWindow::SetCaptionFont(*PanTop);
    ChildWindow.RestoreSize(*this, sizes_.SavedWidth, sizes_.SavedHeight);
    UpdateCaption();
}

bool TToolWindowForm::TakeDocument(TAstroDocument* document, bool force)
{
    if (!ToolWindowTakesDocument(ChildWindow.Pinned, document_, document, force)) return false;
    document_ = document;
    UpdateCaption();
    return true;
}

void TToolWindowForm::UpdateCaption()
{
    ChildWindow.SetCaptionText(Translate(values_.CaptionTag), document_);
    ChildWindow.PaintCaption(*PanTop, false);
}

bool TToolWindowForm::RestoreForDocument(TAstroDocument* document)
{
    if (document != document_ || document == nullptr || !ChildWindow.Collapsed) return false;
    // A window rolled onto its document takes its size back while it is
    // still hidden, so that the window system maps it at that size: mapped
    // rolled up and resized after, the window manager's answer to the map
    // could come last and leave it rolled up.
    ChildWindow.ToggleCollapse(*this, *PanTop, *ChildWindow.ClientControl);
    // It comes back without taking the keys from the image: the one window
    // that takes them is given them by its document.
    if (std::exchange(rolledOntoDocument_, false)) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    return ChildWindow.Pinned;
}

bool TToolWindowForm::CollapseToDocument(TAstroDocument* document)
{
    if (document != document_ || document == nullptr || ChildWindow.Collapsed || !ChildWindow.Pinned)
        return false;
    RollUpStep();
    return true;
}

void TToolWindowForm::RollUpStep()
{
    if (values_.SizeStep == TToolSizeStep::Maximize && isMaximized()) {
        showNormal();
        ChildWindow.Maximized = false;
        return;
    }
    // A window rolled onto its document is hidden before it rolls up, so
    // that the window system keeps it at its size and place: shown again, it
    // is mapped as it was, with nothing to move or resize. A hidden window
    // moved or resized as it is mapped was reported, by some desktops, at
    // the screen's corner, and taken from there the next time.
    const bool ontoDocument = !ChildWindow.Collapsed && ChildWindow.Pinned && document_ != nullptr;
    if (ontoDocument) {
        rolledOntoDocument_ = true;
        hide();
    }
    ChildWindow.ToggleCollapse(*this, *PanTop, *ChildWindow.ClientControl);
    if (ontoDocument) document_->ShowModeLabel(Translate(values_.CaptionTag));
    if (IMainForm* main = ApplicationMainForm()) main->SafeSetFocus();
}

void TToolWindowForm::SizeStep()
{
    if (values_.SizeStep == TToolSizeStep::Maximize) {
        if (ChildWindow.Collapsed) {
            RollUpStep();
            return;
        }
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        ChildWindow.Maximized = isMaximized();
        return;
    }
    const int32_t h = PanTop->height();
    const TLargeSizeStep step = LargeSizeStep(ChildWindow.Maximized, width(), height(), values_.LargeWidth(h),
                                              values_.LargeHeight(h), sizes_);
    ChildWindow.Maximized = step.Large;
    if (step.Width > 0 && step.Height > 0) resize(step.Width, step.Height);
}

void TToolWindowForm::DocumentClosed(TAstroDocument* document)
{
    if (document != document_ || document == nullptr) return;
    document_ = nullptr;
    UpdateCaption();
    if (ChildWindow.Pinned) {
        // Gone from the notifications at once; freed from the event loop.
        LeaveFamily();
        hide();
        Release();
        return;
    }
    ClearContent();
}

void TToolWindowForm::FollowMainForm()
{
    if (!QCoreApplication::closingDown()) ChildWindow.ApplyOffset(*this);
}

void TToolWindowForm::Refresh(TAstroDocument* document)
{
    if (document == document_ && document != nullptr) UpdateCaption();
}

void TToolWindowForm::SetFocus()
{
    activateWindow();
    setFocus();
}

void TToolWindowForm::ShowToolWindow()
{
    Show();
}

void TToolWindowForm::CaptionMouseUp(vcl::TMouseButton button, int32_t x)
{
    switch (ChildWindow.CaptionMouseUp(*PanTop, button, x)) {
    case crClose:
        Close();
        break;
    case crLock:
        if (TAstroDocument* active = DocumentAfterPinToggle(ChildWindow.Pinned, document_, ActiveDocument()))
            TakeActiveDocument(active);
        else
            UpdateCaption();
        break;
    case crCollapse:
        RollUpStep();
        break;
    case crMaximize:
        SizeStep();
        break;
    default:
        break;
    }
}

void TToolWindowForm::FormShow()
{
    ChildWindow.PlaceFromMain(*this);
    if (std::exchange(placed_, true)) return;
    PlaceInWorkspace();
    KeepClearOfOtherKinds();
}

void TToolWindowForm::PlaceInWorkspace()
{
    const QMdiArea* workspace = tool_window_form::Workspace();
    if (workspace == nullptr) return;
    const QRect area = tool_window_form::GlobalRect(*workspace->viewport());
    if (area.isEmpty()) return;
    const QRect imageRect = tool_window_form::ActiveImageRect(*workspace);
    move(tool_window_form::BesideImage(area, imageRect, frameGeometry().size()) +
         QPoint(ChildWindow.CascadeX, 0));
    ChildWindow.StoreOffset(*this);
}

void TToolWindowForm::KeepClearOfOtherKinds()
{
    const auto rectOf = [](const QRect& r) {
        return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    };
    std::vector<TRect> others;
    for (TToolWindowForm* other : vcl::FormsOf<TToolWindowForm>())
        if (other != this && &other->values_ != &values_ && other->isVisible())
            others.push_back(rectOf(other->frameGeometry()));
    // A window that moves out of the way of the other kinds keeps clear of
    // the image and the main window's toolbars too (beside the main window
    // when the workspace is full).
    const QMdiArea* workspace = tool_window_form::Workspace();
    if (!others.empty() && workspace != nullptr) {
        if (const QRect image = tool_window_form::ActiveImageRect(*workspace); image.isValid())
            others.push_back(rectOf(image));
        if (const auto* main = vcl::FindForm<vcl::TMainWindowForm>())
            for (const QToolBar* bar : main->findChildren<QToolBar*>())
                if (bar->isVisible()) others.push_back(rectOf(tool_window_form::GlobalRect(*bar)));
    }
    // The kind's first window: this one less its step in the cascade.
    const QRect first = frameGeometry().translated(-ChildWindow.CascadeX, 0);
    const TRect wanted = rectOf(first);
    const auto clearIn = [&](const QRect& visible) {
        return ClearOfOtherToolWindows(wanted, tool_window_form::kCascadeReach, others,
                                       visible.isEmpty() ? TRect{} : rectOf(visible));
    };
    const auto covers = [&](const TPoint& shift) {
        const QRect strip =
            first.translated(shift.x, shift.y).adjusted(0, 0, tool_window_form::kCascadeReach, 0);
        return std::any_of(others.begin(), others.end(), [&](const TRect& r) {
            return strip.intersects(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
        });
    };
    // In the workspace when there is a clear place there, else anywhere on
    // the screen (still no higher than the workspace's top).
    TPoint shift =
        clearIn(workspace != nullptr ? tool_window_form::GlobalRect(*workspace->viewport()) : QRect());
    if (workspace == nullptr || covers(shift))
        shift = clearIn(screen() != nullptr ? screen()->availableGeometry() : QRect());
    if (shift.x == 0 && shift.y == 0) return;
    move(pos() + QPoint(shift.x, shift.y));
    ChildWindow.StoreOffset(*this);
}

void TToolWindowForm::FormClose(vcl::TCloseAction& action)
{
    LeaveFamily();
    action = vcl::caFree;
}

void TToolWindowForm::FormKeyDown(int32_t& key, vcl::TShiftState)
{
    if (key != vcl::VK_ESCAPE) return;
    key = 0;
    RollUpStep();
}

void TToolWindowForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            ChildWindow.Activate(*this, *PanTop);
        } else {
            ChildWindow.Deactivate(*this, *PanTop);
            ChildWindow.SaveSize(*this, sizes_.SavedWidth, sizes_.SavedHeight);
        }
    }
    vcl::TForm::changeEvent(event);
}

bool TToolWindowForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanTop && event->type() == QEvent::Leave) ChildWindow.CaptionMouseLeave(*PanTop);
    return vcl::TForm::eventFilter(watched, event);
}

vcl::TFont ToolListFont(int32_t step)
{
    vcl::TFont font;
    font.Name = GlobalOptions.HasSegoeUI ? QStringLiteral("Segoe UI") : QStringLiteral("Tahoma");
    font.Size = (GlobalOptions.HasSegoeUI ? 9 : 8) + step;
    return font;
}

int32_t ToolTextHeight(const vcl::TFont& font)
{
    return QFontMetrics(font.ToQFont()).boundingRect(QStringLiteral("PTpg")).height();
}

int32_t ToolTextWidth(const vcl::TFont& font, const QString& sample)
{
    return QFontMetrics(font.ToQFont()).horizontalAdvance(sample);
}

} // namespace ov
