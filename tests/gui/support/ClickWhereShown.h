#pragma once

// Clicks as a person makes them: the window hands a click at a point to the
// control drawn on top there, which need not be the one aimed at; and menu
// bar items are chosen by clicking their title and then the item.
//
//   QCOMPARE(ov::test::ClickWhereShown(form.CBAutosave), &form.CBAutosave);
//   QVERIFY(ov::test::ChooseFromMenuBar(*main.menuBar(), "Tools", "Preprocessing"));

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

namespace ov::test {

// Clicks at Where on Control (its centre when not given) through its window
// and returns the widget that took the click.
inline QWidget* ClickWhereShown(QWidget& control, QPoint where = QPoint(-1, -1),
                                Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* window = control.window();
    if (where.x() < 0) where = control.rect().center();
    const QPoint inWindow = control.mapTo(window, where);
    QWidget* target = window->childAt(inWindow);
    if (target == nullptr) target = window;
    QTest::mouseClick(target, button, {}, target->mapFrom(window, inWindow));
    return target;
}

// The action of Menu captioned Text, the '&' of the caption ignored.
inline QAction* MenuActionCaptioned(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions)
        if (QString(action->text()).remove('&') == text) return action;
    return nullptr;
}

// Clicks the menu bar's title Title, then the item Item of the menu that
// opens; false when either is missing, disabled or does not open.
inline bool ChooseFromMenuBar(QMenuBar& bar, const QString& title, const QString& item)
{
    QAction* menuAction = MenuActionCaptioned(bar.actions(), title);
    if (menuAction == nullptr || menuAction->menu() == nullptr || !menuAction->isEnabled()) return false;
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(menuAction).center());
    QMenu* menu = menuAction->menu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000)) return false;
    QAction* chosen = MenuActionCaptioned(menu->actions(), item);
    if (chosen == nullptr || !chosen->isEnabled()) {
        menu->close();
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    return true;
}

} // namespace ov::test
