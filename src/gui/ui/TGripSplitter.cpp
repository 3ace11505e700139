/*
 * Paints splitter handles with a row of embossed grip marks in place of the style's own drawing.
 * QSplitter calls createHandle for its handles, and the handle class does all the painting,
 * reading the button face afresh each time so that a changed colour scheme shows at the next
 * paint.
 */
#include "ui/TGripSplitter.h"

#include "base/Colors.h"
#include "vcl/QtColors.h"
#include "vcl/SystemColors.h"

#include <QPainter>
#include <QSplitterHandle>

namespace ov {

namespace {

class TGripSplitterHandle : public QSplitterHandle
{
public:
    TGripSplitterHandle(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const vcl::TColor face = vcl::SysColor(vcl::clBtnFace);
        painter.fillRect(rect(), vcl::ToQColor(face));
        const QColor dark = vcl::ToQColor(ColorSub(face, 0x505050));
        const QColor middle = vcl::ToQColor(ColorSub(face, 0x202020));
        const QColor light = vcl::ToQColor(ColorAdd(face, 0x404040));
        // A vertical splitter stacks its panes, so its handle lies flat and the marks run along x.
        const bool across = orientation() == Qt::Vertical;
        const int along = across ? width() / 2 : height() / 2;
        const int centre = across ? height() / 2 - 1 : width() / 2 - 1;
        // On a handle 200 pixels long the marks start at 93, 96, 99, 102 and 105, each 2 pixels
        // wide with a gap of 1.
        for (int i = -2; i <= 2; ++i) {
            const int a = along + 3 * i - 1;
            const QPoint p = across ? QPoint(a, centre) : QPoint(centre, a);
            painter.fillRect(QRect(p, QSize(2, 2)), middle);
            painter.fillRect(QRect(p, QSize(1, 1)), light);
            painter.fillRect(QRect(p + QPoint(1, 1), QSize(1, 1)), dark);
        }
    }
};

} // namespace

TGripSplitter::TGripSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {}

QSplitterHandle* TGripSplitter::createHandle()
{
    return new TGripSplitterHandle(orientation(), this);
}

} // namespace ov
