/*
 * Exercises the VCL-style standard controls on top of their Qt widgets: which actions raise
 * events, in what order, and how properties behave at their edges. Qt Test runs each private slot
 * as a separate case, and each builds its own controls, so no state passes between cases. Where
 * the order or number of events matters, handlers append to a local log that is compared as a
 * whole or by size. Changes made from code are set against simulated user input, because some
 * controls report both and others only the latter.
 */
#include "gui/support/GuiTestMain.h"

#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TRadioGroup.h"

#include <QAbstractItemView>
#include <QRadioButton>
#include <QtTest>

#include <string>
#include <vector>

using namespace ov::vcl;

namespace {

using TLog = std::vector<std::string>;

// The log is captured by reference and must outlive every call of the handler, while the text is
// copied into it. With "click" and a sender whose Tag is 3, the entry is "click tag 3".
TNotifyEvent Logger(TLog& log, const std::string& what)
{
    return [&log, what](TComponent* sender) { log.push_back(what + " tag " + std::to_string(sender->Tag)); };
}

class TestStdControls : public QObject
{
    Q_OBJECT

private slots:
    void checkBoxClicksOnEveryChangeOfChecked()
    {
        // The form is declared before the controls it owns. Locals are destroyed in reverse order,
        // so each control detaches itself before the form would delete its remaining children.
        TForm form;
        TCheckBox box(&form);
        box.Tag = 3;
        TLog log;
        box.OnClick = Logger(log, "click");
        // The box starts unchecked, so this is no change and must not click.
        box.SetChecked(false);
        QVERIFY(log.empty());
        box.SetChecked(true);
        // The repeated value adds nothing, which leaves one entry for the two calls.
        box.SetChecked(true);
        QCOMPARE(log, TLog{"click tag 3"});
        QVERIFY(box.Checked());
        // The user's click toggles and clicks once.
        box.resize(100, 20);
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 10));
        QVERIFY(!box.Checked());
        QCOMPARE(log.size(), size_t{2});
    }

    void buttonSetsTheFormsModalResultBeforeItsClick()
    {
        TForm form;
        TButton button(&form);
        button.ModalResult = mrRetry;
        // Starts at mrNone, so a form result set only after the handler ran would fail the
        // comparison with mrRetry.
        TModalResult seen = mrNone;
        int clicks = 0;
        button.OnClick = [&](TComponent* sender) {
            QCOMPARE(sender, &button);
            seen = form.ModalResult();
            ++clicks;
        };
        button.click();
        QCOMPARE(seen, mrRetry);
        QCOMPARE(clicks, 1);
        // The form held mrRetry during the last click, so mrNone afterwards shows that a button
        // without a result overwrites the old one.
        button.ModalResult = mrNone;
        button.Click();
        QCOMPARE(form.ModalResult(), mrNone);
        QCOMPARE(clicks, 2);
        // Only a visible, enabled button answers Enter.
        button.SetDefault(true);
        // The form has not been shown yet, so its default button does not count as visible.
        QCOMPARE(form.DefaultButton(), nullptr);
        form.show();
        QCOMPARE(form.DefaultButton(), &button);
        button.SetEnabled(false);
        QCOMPARE(form.DefaultButton(), nullptr);
    }

    void comboBoxEventsComeOnlyFromTheUser()
    {
        TForm form;
        TComboBox combo(&form);
        TLog log;
        combo.OnClick = Logger(log, "click");
        combo.OnChange = Logger(log, "change");
        for (const char* item : {"Red", "Green", "Blue"})
            combo.AddItem(QString::fromLatin1(item));
        combo.SetItemIndex(2);
        // Setting a listed text selects its item: the index goes from 2 to 1, still without an
        // event.
        combo.SetText(QStringLiteral("Green"));
        QCOMPARE(combo.ItemIndex(), 1);
        combo.SetText(QStringLiteral("green"));
        QCOMPARE(combo.ItemIndex(), 1);
        // Renaming the chosen item must show at once in the combo's text.
        combo.SetItem(1, QStringLiteral("Vert"));
        QCOMPARE(combo.Text(), QStringLiteral("Vert"));
        QVERIFY(log.empty());

        // Choosing an item, the chosen one too, clicks and then changes.
        emit combo.activated(1);
        QCOMPARE(log, (TLog{"click tag 0", "change tag 0"}));

        log.clear();
        // The second call repeats the current style and must do no harm. In this style the combo
        // has a line edit and accepts text that is not in its list, such as "Cyan".
        combo.SetStyle(csDropDown);
        combo.SetStyle(csDropDown);
        combo.SetText(QStringLiteral("Cyan"));
        QCOMPARE(combo.Text(), QStringLiteral("Cyan"));
        QVERIFY(log.empty());
        QTest::keyClick(combo.lineEdit(), Qt::Key_X);
        // Typing changes the text but chooses no item, so there is a change without a click, and
        // the list keeps its three items.
        QCOMPARE(log, TLog{"change tag 0"});
        QCOMPARE(combo.ItemCount(), 3);
        combo.ClearItems();
        QCOMPARE(combo.ItemIndex(), -1);
    }

    void editChangesOnEveryNewText()
    {
        TEdit edit;
        TLog log;
        edit.OnChange = Logger(log, "change");
        edit.SetText(QStringLiteral("12"));
        // The same text again is no change. The two entries come from the first SetText and the
        // keystroke, so unlike the combo box, an edit also reports changes made from code.
        edit.SetText(QStringLiteral("12"));
        QTest::keyClick(&edit, Qt::Key_3);
        QCOMPARE(edit.Text(), QStringLiteral("123"));
        QCOMPARE(log.size(), size_t{2});
    }

    void labelsShowTextNotMarkup()
    {
        TLabel label;
        label.SetCaption(QStringLiteral("<b>5</b> stars"));
        // With Qt's default automatic format the tags would be taken as rich text and vanish from
        // view.
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.Caption(), QStringLiteral("<b>5</b> stars"));
    }

    void controlPropertiesAreTheControlsOwn()
    {
        TForm form;
        // A plain QWidget sits between form and button, so the parent can be switched without
        // touching the button's own properties.
        QWidget panel(&form);
        TButton button(&panel);
        button.SetBounds(10, 20, 75, 25);
        QCOMPARE(button.geometry(), QRect(10, 20, 75, 25));
        QCOMPARE(button.Left() + button.Top() + button.Width() + button.Height(), 130);
        button.SetHint(QStringLiteral("Apply"));
        QCOMPARE(button.toolTip(), QStringLiteral("Apply"));
        QCOMPARE(button.Hint(), QStringLiteral("Apply"));

        // A control under a disabled or hidden parent keeps its own switches.
        panel.setEnabled(false);
        QVERIFY(!button.isEnabled());
        QVERIFY(button.Enabled());
        // Switched off while the panel is disabled too, so enabling the panel again must not bring
        // the button back.
        button.SetEnabled(false);
        panel.setEnabled(true);
        QVERIFY(!button.Enabled());
        // The form is never shown, so Qt reports the button as invisible although its own switch
        // is still on.
        QVERIFY(button.Visible());
        QVERIFY(!button.isVisible());
        button.SetVisible(false);
        QVERIFY(!button.Visible());

        form.SetCaption(QStringLiteral("Gaussian blur"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Gaussian blur"));
        QCOMPARE(form.Text(), QStringLiteral("Gaussian blur"));
    }

    void listBoxItemsAndSelection()
    {
        TForm form;
        TListBox list(&form);
        QCOMPARE(form.Components(), std::vector<TComponent*>{&list});
        for (const char* item : {"Mean", "Median"})
            list.AddItem(QString::fromLatin1(item));
        QCOMPARE(list.ItemIndex(), -1);
        list.SetItemIndex(1);
        list.SetItem(1, QStringLiteral("Sum"));
        // Index 5 is out of range: writing there neither adds an item nor fails, and reading it
        // gives an empty string.
        list.SetItem(5, QStringLiteral("ignored"));
        QCOMPARE(list.ItemCount(), 2);
        QCOMPARE(list.Item(1), QStringLiteral("Sum"));
        QCOMPARE(list.Item(5), QString());
        QCOMPARE(list.ItemIndex(), 1);
        // The list's text is separate from its selection and stays empty although "Sum" is chosen.
        QCOMPARE(list.Text(), QString());
    }

    void radioGroupChecksAtMostOneItem()
    {
        TForm form;
        TRadioGroup group(&form);
        group.SetText(QStringLiteral("Mode"));
        QCOMPARE(group.title(), QStringLiteral("Mode"));
        for (const char* item : {"Fast", "Exact", "Slow"})
            group.AddItem(QString::fromLatin1(item));
        QCOMPARE(group.ItemIndex(), -1);
        group.SetItemIndex(2);
        group.SetItemIndex(0);
        QCOMPARE(group.ItemIndex(), 0);
        group.SetItem(0, QStringLiteral("Quick"));
        QCOMPARE(group.Item(0), QStringLiteral("Quick"));
        QCOMPARE(group.ItemIndex(), 0);
        // None checked, although Qt keeps one of an exclusive set checked.
        group.SetItemIndex(-1);
        QCOMPARE(group.ItemIndex(), -1);
        // The items remain exclusive for the user.
        group.SetItemIndex(1);
        // The third radio button is the item at index 2, and click() takes the same path as a
        // user's click, moving the check from 1 to 2.
        group.findChildren<QRadioButton*>().at(2)->click();
        QCOMPARE(group.ItemIndex(), 2);
    }
};

} // namespace

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
ORVETICA_GUI_TEST_MAIN(TestStdControls)
#include "tst_StdControls.moc"
