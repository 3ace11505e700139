/*
 * Draws a tab widget either as Qt does or, when SkinsPages says so, as a whole picture of its own.
 * Tab bar and page control ask the same question at each paint, so they switch together; the
 * skinned picture is built in an image from the tab bar's geometry and then copied to the widget.
 */
#include "ui/TPageControl.h"

#include "ui/SkinStyle.h"
#include "vcl/ControlColors.h"
#include "vcl/TCanvas.h"

#include <QPainter>
#include <QTabBar>
#include <QToolButton>

#include <vector>

namespace ov {

namespace {

// The tab bar of a skinned page control paints nothing: the page control
// paints the tabs below it.
class TPageTabBar : public QTabBar
{
public:
    explicit TPageTabBar(QWidget* owner) : QTabBar(owner), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!SkinsPages(owner_)) QTabBar::paintEvent(event);
    }

private:
    QWidget* owner_;
};

} // namespace

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent), TControl(*this, vcl::ParentForm(parent))
{
    // Qt requires the tab bar to be replaced before the first page is added.
    setTabBar(new TPageTabBar(this));
}

bool TPageControl::TabScrollerVisible() const
{
    for (const QToolButton* arrow : tabBar()->findChildren<QToolButton*>())
        if (arrow->isVisible()) return true;
    return false;
}

void TPageControl::paintEvent(QPaintEvent* event)
{
    if (!SkinsPages(this)) {
        QTabWidget::paintEvent(event);
        return;
    }
    QImage buffer(size(), QImage::Format_RGB32);
    vcl::TCanvas canvas(buffer);
    canvas.Brush.Color = vcl::ControlColor(*this, vcl::clBtnFace);
    canvas.FillRect({0, 0, width(), height()});
    canvas.Font.Name = font().family();
    canvas.Font.Size = font().pointSize();
    std::vector<TPageTab> tabs;
    const QPoint origin = tabBar()->pos();
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabBar()->tabRect(i).translated(origin);
        // QRect::right() is the last pixel inside, so 1 is added for an exclusive edge: a tab at 0
        // that is 50 wide gives 0 and 50.
        tabs.push_back({{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, tabText(i)});
    }
    PaintPageControl(canvas, width(), height(), Tag, tabs, currentIndex());
    QPainter(this).drawImage(0, 0, buffer);
}

} // namespace ov
