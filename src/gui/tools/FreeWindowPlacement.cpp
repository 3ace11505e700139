/*
 * Restores and records the position and size of free windows in a TPlacementMemory that the caller
 * keeps. ApplyLastSize belongs before ShowFreeWindowPlaced, which computes the position from the
 * window's current frame size.
 */
#include "tools/FreeWindowPlacement.h"

#include "vcl/FormRegistry.h"
#include "vcl/TMainWindowForm.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QWidget>

namespace ov {

void ShowFreeWindowPlaced(QWidget& window, const TPlacementMemory& last)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->geometry() : QRect(0, 0, 640, 480);
    const QWidget* main = vcl::FindForm<vcl::TMainWindowForm>();
    const QPoint mainCorner = main ? main->frameGeometry().topLeft() : QPoint(0, 0);
    // A random number from 0 to 9, as the bound itself is excluded.
    const int32_t r = static_cast<int32_t>(QRandomGenerator::global()->bounded(10));
    const TPlacedPosition p =
        PlaceFreeWindow(last, window.frameGeometry().width(), window.frameGeometry().height(), desk.width(),
                        desk.height(), mainCorner.x(), mainCorner.y(), r);
    window.move(p.Left, p.Top);
    window.show();
    window.raise();
}

void ApplyLastSize(QWidget& window, const TPlacementMemory& last)
{
    // A width of 0 means no size is remembered, and the window keeps its own.
    if (last.Width > 0) window.resize(last.Width, last.Height);
}

void RememberPosition(const QWidget& window, TPlacementMemory& last)
{
    // A hidden window leaves the memory as it was, so the last position recorded while visible
    // survives.
    if (!window.isVisible()) return;
    last.Left = window.x();
    last.Top = window.y();
}

void RememberSize(const QWidget& window, TPlacementMemory& last)
{
    if (!window.isVisible()) return;
    last.Width = window.width();
    last.Height = window.height();
}

} // namespace ov
