/*
 * Checks that trees of TMenuItem are mirrored by Qt menus and actions, for menu bars and popups
 * alike. Items are added under the root that Items() returns, and the tests compare both sides:
 * counts and parents in the tree, and the actions that Qt shows. Items are components of the form
 * but are destroyed independently of it, so the links between them must follow each destruction.
 */
#include "gui/support/GuiTestMain.h"

#include "vcl/TForm.h"
#include "vcl/TMenus.h"

#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <memory>
#include <vector>

using namespace ov::vcl;

class TestMenus : public QObject
{
    Q_OBJECT

private slots:
    void itemsFormATreeShownByQtMenus()
    {
        TForm form;
        TMainMenu menu(&form);
        TMenuItem file(&form);
        TMenuItem open(&form);
        TMenuItem line(&form);
        // Menus and items appear among the form's components in creation order, whether or not
        // they have been added to a menu yet.
        QCOMPARE(form.Components(), (std::vector<TComponent*>{&menu, &file, &open, &line}));
        QCOMPARE(form.Menu, &menu);
        file.SetCaption(QStringLiteral("&File"));
        open.SetCaption(QStringLiteral("Open"));
        line.SetCaption(QStringLiteral("-"));
        menu.Items().Add(&file);
        file.Add(&open);
        file.Add(&line);
        // Count covers direct children only: the root has File, while Open and the line count
        // under File.
        QCOMPARE(menu.Items().Count(), 1);
        QCOMPARE(file.Count(), 2);
        QCOMPARE(file.Items(1), &line);
        QCOMPARE(open.Parent(), &file);
        QVERIFY(line.Action().isSeparator());
        // A separator's text would be drawn on its line.
        QCOMPARE(line.Action().text(), QString());
        QCOMPARE(line.Caption(), QStringLiteral("-"));
        QCOMPARE(menu.Bar()->actions(), QList<QAction*>{&file.Action()});
        QVERIFY(file.Action().menu());
        QCOMPARE(file.Action().menu()->actions(), (QList<QAction*>{&open.Action(), &line.Action()}));

        // Moving an item takes it from its former parent.
        menu.Items().Add(&open);
        QCOMPARE(file.Count(), 1);
        QCOMPARE(menu.Bar()->actions(), (QList<QAction*>{&file.Action(), &open.Action()}));
    }

    void destroyedItemsLeaveTheirMenu()
    {
        TForm form;
        TPopupMenu popup(&form);
        // Held by pointer so that it can be destroyed before its child, which is declared after
        // it.
        auto parent = std::make_unique<TMenuItem>(&form);
        TMenuItem child(&form);
        {
            // Lives only for the inner block; its destruction must bring the popup's count from 2
            // back to 1.
            TMenuItem passing(&form);
            popup.Items().Add(&passing);
            popup.Items().Add(parent.get());
            QCOMPARE(popup.Items().Count(), 2);
        }
        QCOMPARE(popup.Items().Count(), 1);
        QCOMPARE(popup.Items().Items(0), parent.get());
        parent->Add(&child);
        parent.reset();
        // A parent item does not own its children: the child survives with no parent and remains a
        // component of the form.
        QCOMPARE(child.Parent(), nullptr);
        QCOMPARE(form.Components(), (std::vector<TComponent*>{&popup, &child}));
    }

    void clicksReachOnClick()
    {
        TMenuItem item;
        int clicks = 0;
        item.OnClick = [&](TComponent* sender) {
            QCOMPARE(sender, &item);
            ++clicks;
        };
        // Click and the trigger of the Qt action each reach OnClick exactly once, hence two clicks
        // in total.
        item.Click();
        item.Action().trigger();
        QCOMPARE(clicks, 2);
        item.SetHint(QStringLiteral("Opens a file"));
        QCOMPARE(item.Hint(), QStringLiteral("Opens a file"));
    }

    void formMenuIsTheFirstMainMenu()
    {
        TForm form;
        {
            TMainMenu first(&form);
            TMainMenu second(&form);
            QCOMPARE(form.Menu, &first);
            // The bar belongs to the form until the menu goes.
            QCOMPARE(first.Bar()->parentWidget(), &form);
        }
        // Both menus are gone by now, so the form must hold neither a stale menu pointer nor a
        // leftover bar.
        QCOMPARE(form.Menu, nullptr);
        QVERIFY(form.findChildren<QMenuBar*>().isEmpty());
    }
};

ORVETICA_GUI_TEST_MAIN(TestMenus)
#include "tst_TMenus.moc"
