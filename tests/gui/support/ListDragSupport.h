#pragma once

// Drags started on a list row as a person starts them, and the small files
// the drop tests let go.
//
//   const std::optional<QPoint> at = ov::test::PressAndDragRow(form.LBDir, "night");
//   QDrag* drag = ov::test::DragUnderWay(form.LBDir);

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QListWidget>
#include <QtTest>

#include <optional>
#include <string>

namespace ov::test {

// Writes a one-byte file at Path.
inline void MakeSmallFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Presses on the row of List that shows Text and moves off it with the
// button held, far enough to start a drag; where the mouse is then, with the
// button still down, or none when no row shows Text. On a desktop the drag
// runs an event loop of its own inside the moves until the button comes up.
inline std::optional<QPoint> PressAndDragRow(QListWidget& list, const QString& text)
{
    const QList<QListWidgetItem*> items = list.findItems(text, Qt::MatchExactly);
    if (items.isEmpty()) return std::nullopt;
    const QPoint at = list.visualItemRect(items.front()).center();
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    const int step = QApplication::startDragDistance() + 4;
    QTest::mouseMove(list.viewport(), at + QPoint(step, 0));
    QTest::mouseMove(list.viewport(), at + QPoint(2 * step, 0));
    return at + QPoint(2 * step, 0);
}

// The drag Source has under way, or null. (The drag object lives on until
// the event loop frees it, after the drag itself has ended.)
inline QDrag* DragUnderWay(QObject& source)
{
    const QList<QDrag*> drags = source.findChildren<QDrag*>(Qt::FindDirectChildrenOnly);
    return drags.isEmpty() ? nullptr : drags.back();
}

} // namespace ov::test
