/*
 * Tests of the helpers that fill, check and translate menus, keep a favourites list in a menu, and
 * read or set a group of radio buttons. Items and buttons are addressed mostly by their Tag, not
 * by their position, so each test first builds a small menu or group with chosen tags. It then
 * calls the helper and reads captions, visibility or check marks back from the controls. The
 * language is shared between tests and is cleared after each one.
 */
#include "gui/support/GuiTestMain.h"

#include "platform/TextFileUTF8.h"
#include "ui/Favourites.h"
#include "ui/LanguageFile.h"
#include "ui/MenuHelpers.h"
#include "ui/QKButton.h"
#include "ui/RadioGroups.h"
#include "ui/TQKLang.h"
#include "ui/Translate.h"
#include "vcl/EOrvetica.h"
#include "vcl/TForm.h"
#include "vcl/TMenus.h"
#include "vcl/TTimer.h"
#include "vcl/ToolbarItems.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace menu_helpers_test {

// Reads the flags in menu order, so a whole menu can be compared with one literal list.
std::vector<bool> VisibleItems(vcl::TTBPopupMenu& menu)
{
    std::vector<bool> visible;
    for (int32_t i = 0; i < menu.Items().Count(); ++i)
        visible.push_back(menu.Items().Items(i)->Visible());
    return visible;
}

} // namespace menu_helpers_test

using namespace menu_helpers_test;

class TestMenuHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function, even a failed one, so the French table set below
    // can't reach a later test.
    void cleanup() { SetLanguage(nullptr); }

    void linesFillTheTaggedItems()
    {
        vcl::TTBPopupMenu menu;
        std::vector<std::unique_ptr<vcl::TTBItem>> items;
        // Tags 0 and 21 stand for items that aren't lines of the list: they must keep both their
        // caption and their visibility.
        for (int32_t tag : {0, 1, 2, 3, 4, 5, 21}) {
            auto item = std::make_unique<vcl::TTBItem>();
            item->Tag = tag;
            item->SetCaption(QStringLiteral("keep %1").arg(tag));
            menu.Items().Add(item.get());
            // The vector owns the items. The menu was handed a plain pointer, which stays valid
            // because the move leaves the object where it is.
            items.push_back(std::move(item));
        }
        // The backtick before the second bar is no part of the caption and adds no line of its
        // own, so three lines go to tags 1, 2 and 3.
        SetMenuFromLines(menu, "Mean|Median`|Sigma clip");
        QCOMPARE(items[1]->Caption(), QString("Mean"));
        QCOMPARE(items[2]->Caption(), QString("Median"));
        QCOMPARE(items[3]->Caption(), QString("Sigma clip"));
        // In the order of the tags 0 to 5 and 21: tags 4 and 5 have no line left and are hidden.
        QCOMPARE(VisibleItems(menu), (std::vector<bool>{true, true, true, true, false, false, true}));
        QCOMPARE(items[0]->Caption(), QString("keep 0"));
        QCOMPARE(items[6]->Caption(), QString("keep 21"));
    }

    void checksFollowTheItemOrItsTag()
    {
        vcl::TMenuItem parent;
        vcl::TMenuItem a, b, c;
        a.Tag = 1;
        b.Tag = 2;
        // b and c share a tag on purpose: checking by item must leave c unchecked, while checking
        // by tag must check both.
        c.Tag = 2;
        for (vcl::TMenuItem* item : {&a, &b, &c})
            parent.Add(item);
        CheckOnlyMenuItem(parent, &b);
        QVERIFY(!a.Action().isChecked() && b.Action().isChecked() && !c.Action().isChecked());
        CheckMenuItemByTag(parent, 2);
        QVERIFY(!a.Action().isChecked() && b.Action().isChecked() && c.Action().isChecked());

        vcl::TTBSubmenuItem sub;
        vcl::TTBItem x, y;
        x.Tag = 5;
        sub.Add(&x);
        sub.Add(&y);
        // The same two helpers must also accept a toolbar submenu as the parent. y has no tag set,
        // so it doesn't match 5.
        CheckMenuItemByTag(sub, 5);
        QVERIFY(x.Checked() && !y.Checked());
        CheckOnlyMenuItem(sub, &y);
        QVERIFY(!x.Checked() && y.Checked());

        x.SetCaption("Fit");
        a.SetCaption("Open");
        QCOMPARE(CaptionFromMenu(&x), QString("Fit"));
        QCOMPARE(CaptionFromMenu(&a), QString("Open"));
        vcl::TTimer timer;
        // A component that is neither kind of menu item is an error, not an empty caption.
        QVERIFY_THROWS_EXCEPTION(EOrvetica, CaptionFromMenu(&timer));

        vcl::TPopupMenu plain;
        vcl::TTBPopupMenu toolbar;
        QVERIFY(IsPlainPopupMenu(&plain) && !IsPlainPopupMenu(&toolbar));
        QVERIFY(IsToolbarPopupMenu(&toolbar) && !IsToolbarPopupMenu(&plain) && !IsToolbarPopupMenu(&timer));
    }

    void toolbarItemsAreTranslatedWithTheirForm()
    {
        // Each entry maps the source text to its translation. The language must be set before
        // TranslateForm runs.
        SetLanguage(std::make_shared<const TLanguageFile>(
            std::vector<std::string>{"Open=Ouvrir", "Opens a file=Ouvre un fichier", "Recent=Récents"}));
        vcl::TForm form;
        TQKLang lang(&form);
        // Toolbar items reach the translation through this hook, which TranslateForm calls for
        // components it doesn't handle itself.
        lang.OnUnknownComponent = TranslateToolbarItem;
        vcl::TTBItem open(&form);
        open.SetCaption("Open");
        open.SetHint("Opens a file");
        vcl::TTBSubmenuItem recent(&form);
        recent.SetCaption("Recent");
        vcl::TTimer timer(&form);
        lang.TranslateForm(form);
        QCOMPARE(open.Caption(), QString("Ouvrir"));
        QCOMPARE(open.Hint(), QString("Ouvre un fichier"));
        QCOMPARE(recent.Caption(), QString::fromUtf8("Récents"));
        // Any other component is left alone.
        TranslateToolbarItem(&timer);
        TranslateToolbarItem(nullptr);
        // The interval was never assigned, so 1000 is the timer's initial value, still unchanged.
        QCOMPARE(timer.Interval(), 1000u);
    }

    void favouritesShowInTheirMenu()
    {
        QTemporaryDir temp;
        const std::string file = temp.path().toStdString() + "/OVBrowserU.ini";
        QVERIFY(platform::SaveStringListUTF8(file, {"/night/2", "/night/1"}));
        vcl::TTBPopupMenu menu;
        std::vector<std::unique_ptr<vcl::TTBItem>> items;
        for (int32_t tag = 1; tag <= 12; ++tag) {
            items.push_back(std::make_unique<vcl::TTBItem>());
            items.back()->Tag = tag;
            menu.Items().Add(items.back().get());
        }
        TFavourites favourites;
        favourites.Init(file, &menu);
        // The capacity comes from the menu: twelve items give room for twelve favourites.
        QCOMPARE(favourites.Capacity(), 12);
        QVERIFY(favourites.Load("/home"));
        // A new entry goes to the front, so the list becomes 3, 2, 1 and fills the items with tags
        // 1 to 3. The fourth item has no entry and is hidden.
        favourites.Add("/night/3");
        favourites.UpdateMenu();
        QCOMPARE(items[0]->Caption(), QString("/night/3"));
        QCOMPARE(items[2]->Caption(), QString("/night/1"));
        QVERIFY(items[2]->Visible());
        QVERIFY(!items[3]->Visible());
        QVERIFY(favourites.Save());
        // The file keeps the order of the list, newest first.
        QCOMPARE(platform::LoadStringListUTF8(file),
                 (std::vector<std::string>{"/night/3", "/night/2", "/night/1"}));

        // A platform popup menu works the same.
        vcl::TPopupMenu plain;
        vcl::TMenuItem first, second;
        plain.Items().Add(&first);
        plain.Items().Add(&second);
        TFavourites small;
        small.Init(temp.path().toStdString() + "/FavApplyU.ini", &plain);
        small.Add("/a");
        small.Add("/b");
        // With two items the capacity is 2, so the third Add pushes out "/a", the oldest, and
        // leaves "/c" and "/b".
        small.Add("/c");
        small.UpdateMenu();
        QCOMPARE(small.List.size(), size_t{2});
        QCOMPARE(first.Caption(), QString("/c"));
        QCOMPARE(second.Caption(), QString("/b"));
    }

    void radioGroupsAreAddressedByTheirTags()
    {
        QWidget group;
        TMyRadButton a(&group), b(&group), c(&group);
        a.Tag = 10;
        b.Tag = 11;
        c.Tag = 12;
        a.SetText("Mean");
        b.SetText("Median");
        c.SetText("Sigma");
        int clicks = 0;
        for (TMyRadButton* radio : {&a, &b, &c})
            radio->OnClick = [&](vcl::TComponent*) { ++clicks; };
        // None checked reads as the base's value.
        QCOMPARE(GetRadioGroupValue(group, 10), 0);
        QCOMPARE(GetCheckedRadioCaption(group), QString());
        // The value is relative to the base: 2 + 10 = 12, the tag of c. Setting it from code also
        // fires OnClick.
        SetRadioGroupValue(group, 2, 10);
        QVERIFY(c.Checked());
        QCOMPARE(clicks, 1);
        QCOMPARE(GetRadioGroupValue(group, 10), 2);
        QCOMPARE(GetCheckedRadioCaption(group), QString("Sigma"));
        SetRadioGroupValue(group, 1, 10);
        // Two buttons change state here, but the count rises by one: the button that loses its
        // check doesn't fire OnClick.
        QCOMPARE(clicks, 2);
        QVERIFY(b.Checked() && !c.Checked());
        // A value no button has changes nothing.
        SetRadioGroupValue(group, 7, 10);
        QCOMPARE(clicks, 2);
        QCOMPARE(GetRadioGroupValue(group, 10), 1);
        QVERIFY(!RadioGroupFocused(group));
    }
};

ORVETICA_GUI_TEST_MAIN(TestMenuHelpers)
#include "tst_MenuHelpers.moc"
