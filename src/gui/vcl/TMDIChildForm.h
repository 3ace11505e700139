#pragma once

#include "vcl/TCustomForm.h"
#include "vcl/WindowState.h"

#include <QMdiArea>
#include <QPointer>
#include <QWidget>

#include <vector>

class QMdiSubWindow;

namespace ov::vcl {

// A form that lives inside the main window's MDI area: the program's form
// mechanism (TCustomForm) over a widget that its own QMdiSubWindow frames.
// The form is made hidden; Show shows it. Besides the hooks of TCustomForm
// it gets FormActivate and FormDeactivate when the area's current child
// changes, and FormResize when its client size or window state changes.
// Closing the frame (its close button, Close) runs FormCloseQuery and
// FormClose; caFree deletes the frame with the form once control returns to
// the event loop.
class TMDIChildForm : public QWidget, public TCustomForm
{
public:
    // Frame: the sub-window to live in (one that draws its own caption, say);
    // null makes a plain one. The form takes it.
    explicit TMDIChildForm(QMdiArea& area, QMdiSubWindow* frame = nullptr);

    QMdiSubWindow& SubWindow() const { return *subWindow_; }
    QMdiArea* Area() const { return area_; }

    // Shows the form (normal, or in the state a maximised sibling gives it)
    // and makes it the active child.
    void Show();
    void Close();
    void BringToFront();
    // Deletes the frame and the form from the event loop.
    void Release() override;

    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    // The size of the form's client area, inside the frame.
    void SetClientSize(int32_t width, int32_t height);
    int32_t ClientWidth() const { return width(); }
    int32_t ClientHeight() const { return height(); }
    // Position of the frame in the MDI area.
    void SetFramePos(int32_t left, int32_t top);
    // The smallest frame the user can size the window to.
    void SetMinFrameSize(int32_t width, int32_t height);
    int32_t MinFrameWidth() const;
    int32_t MinFrameHeight() const;

protected:
    virtual void FormActivate() {}
    virtual void FormDeactivate() {}
    virtual void FormResize() {}

    QWidget& FrameWindow() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AreaActivated(QMdiSubWindow* window);

    QPointer<QMdiArea> area_;
    QMdiSubWindow* subWindow_;
    bool active_ = false;
    bool showHooksRun_ = false;
};

// The forms of the area's MDI children, from the least recently activated
// to the active one; children of other kinds are left out.
std::vector<TMDIChildForm*> MDIChildForms(const QMdiArea& area);
// The form of the child last brought to front or activated, even while the
// area's frame window is inactive; null when there is none.
TMDIChildForm* ActiveMDIChildForm(const QMdiArea& area);

} // namespace ov::vcl
