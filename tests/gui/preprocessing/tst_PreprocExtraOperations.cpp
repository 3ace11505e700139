/*
 * Drives the panel of extra preprocessing operations on a real form, with real mouse and key
 * events where the gesture matters. THost plays the surrounding window: it feeds prepared answers
 * to the panel's parameter question and counts its change reports. The star-finding dialog comes
 * from a factory that init installs, and its answer and show count sit in one shared script, reset
 * before each test. The tests follow rows from the offered list into the row list, then on to a
 * session or a file and back.
 */
#include "gui/support/GuiTestMain.h"

#include "documents/forms/IFormFindStars.h"
#include "preprocessing/ExtraOperations.h"
#include "preprocessing/PreprocExtraOperations.h"
#include "preprocessing/TPreprocSession.h"
#include "vcl/TForm.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace {

// The star-finding dialog's answer, as the test sets it.
struct TFindStarsScript
{
    // Cancel is the default, so a test that expects the dialog to be accepted must set mrOk first.
    vcl::TModalResult Result = vcl::mrCancel;
    int32_t Shown = 0;
};

// The factory hands the dialog over to its caller, so tests reach it through this one static
// object instead. It outlives each test, which is why init resets it.
TFindStarsScript& FindStarsScript()
{
    static TFindStarsScript script;
    return script;
}

class TScriptedFindStars : public IFormFindStars
{
public:
    TFindStarsSettings Settings() const override { return {}; }
    bool KeepCurrentStars() const override { return false; }
    void ShowCurrentButton(bool, int32_t) override {}
    void SetCount(int32_t) override {}
    vcl::TModalResult ShowModal() override
    {
        ++FindStarsScript().Shown;
        return FindStarsScript().Result;
    }
};

// The window around the panel: a plain form, as the preprocessing window
// hosts it on its "Extra" page.
struct THost
{
    vcl::TForm Form;
    // Built with pointers to Form, so Form has to be declared first; members are destroyed in
    // reverse order, which takes the panel away before its form.
    TPreprocExtraOperations Panel{&Form, &Form};
    std::vector<std::string> Answers;
    std::vector<int32_t> Asked;
    int32_t Changes = 0;

    // Both callbacks capture this, so a host must stay where it was built and not be copied or
    // moved.
    THost()
    {
        Form.resize(480, 260);
        Panel.FillAvailable();
        // Answers are used up from the front, one per question. An empty string, or no answer
        // left, counts as Cancel: false is returned and value stays untouched. A single space is
        // not empty and so is accepted.
        Panel.AskParams = [this](int32_t code, std::string& value) {
            Asked.push_back(code);
            const std::string answer = Answers.empty() ? std::string() : Answers.front();
            if (!Answers.empty()) Answers.erase(Answers.begin());
            if (answer.empty()) return false;
            value = answer;
            return true;
        };
        Panel.OnChange = [this] { ++Changes; };
        Form.show();
    }

    // Selects the offered operations of these codes only.
    void Select(std::initializer_list<int32_t> codes)
    {
        // Starts from nothing selected, so a call replaces the earlier selection. The order of the
        // codes has no effect, and a code that is not offered is passed over.
        Panel.LBOpera.clearSelection();
        for (int i = 0; i < Panel.LBOpera.count(); ++i)
            for (const int32_t code : codes)
                if (Panel.LBOpera.item(i)->data(Qt::UserRole).toInt() == code)
                    Panel.LBOpera.item(i)->setSelected(true);
    }

    // The row must exist: topLevelItem gives null for an index out of range, and it is used
    // unchecked.
    QStringList RowTexts(int row) const
    {
        QStringList texts;
        const QTreeWidgetItem* item = Panel.OperaLV.topLevelItem(row);
        for (int c = 0; c < Panel.OperaLV.columnCount(); ++c)
            texts << item->text(c);
        return texts;
    }

    void ClickCentre(QWidget& widget)
    {
        QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
    }
};

// After alternates, beginning with true: three rows give true, false, true, with the values "0",
// "1" and "2". The code is 7 throughout.
std::vector<TFilterListRow> SomeRows(int32_t count)
{
    std::vector<TFilterListRow> rows;
    for (int32_t i = 0; i < count; ++i) {
        TFilterListRow row;
        row.Code = 7;
        row.Caption = "Row " + std::to_string(i);
        row.Value = std::to_string(i);
        row.After = i % 2 == 0;
        rows.push_back(row);
    }
    return rows;
}

class TestPreprocExtraOperations : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FindStarsScript() = {};
        // A form left from before is released first, so that the next use has to go through the
        // new factory.
        ReleaseFormFindStars();
        SetFormFindStarsFactory([] { return std::make_unique<TScriptedFindStars>(); });
    }
    void cleanup()
    {
        ReleaseFormFindStars();
        SetFormFindStarsFactory(nullptr);
    }

    void offersTheOperationsAndAsksEachSelectedOne()
    {
        THost host;
        QCOMPARE(host.Panel.LBOpera.count(), static_cast<int>(OfferedOperations().size()));
        QCOMPARE(host.Panel.LBOpera.item(0)->text().toStdString(), OfferedOperations()[0].Caption);
        QVERIFY(host.Panel.RBAfter.Checked());

        // Three questions with the answers "2", "30" and Cancel leave two rows, yet OnChange fires
        // once: it reports the whole addition, not each row.
        host.Select({3, 7, 8});
        host.Answers = {"2", "30", ""};
        host.Panel.AddSelectedOperations();
        // In list order; the cancelled one adds nothing, the others are still asked.
        QCOMPARE(host.Asked, (std::vector<int32_t>{3, 7, 8}));
        QCOMPARE(host.Panel.RowCount(), 2);
        const std::vector<TOfferedOperation> offered = OfferedOperations();
        // The columns are caption, value, place and code. Taking offered[3] for code 3 relies on
        // the offered list having that code at index 3.
        QCOMPARE(host.RowTexts(0),
                 (QStringList{QString::fromStdString(offered[3].Caption), "2", "After", "3"}));
        QCOMPARE(host.RowTexts(1)[1], QString("30"));
        QCOMPARE(host.Changes, 1);

        host.Panel.RBBefore.SetChecked(true);
        host.Select({13});
        // A blank parameter is a valid value and must reach the row unaltered, without being
        // trimmed to nothing.
        host.Answers = {" "};
        host.Panel.AddSelectedOperations();
        QCOMPARE(host.RowTexts(2)[2], QString("Before"));
        QCOMPARE(host.RowTexts(2)[1], QString(" "));
        QCOMPARE(host.Panel.Rows()[2].After, false);

        // All cancelled: no change reported.
        host.Select({1});
        // The one answer was used by the addition before, so this question is cancelled. Changes
        // stays at 2, one for each addition that brought rows.
        host.Panel.AddSelectedOperations();
        QCOMPARE(host.Panel.RowCount(), 3);
        QCOMPARE(host.Changes, 2);
    }

    void aDoubleClickAddsTheSelection()
    {
        THost host;
        host.Answers = {"5"};
        QListWidgetItem* item = host.Panel.LBOpera.item(1);
        host.Panel.LBOpera.clearSelection();
        item->setSelected(true);
        // visualItemRect is in viewport coordinates, so the mouse events go to the viewport and
        // not to the list itself.
        const QPoint at = host.Panel.LBOpera.visualItemRect(item).center();
        // A double click comes after the click of its first press.
        QTest::mouseClick(host.Panel.LBOpera.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(host.Panel.LBOpera.viewport(), Qt::LeftButton, {}, at);
        // One question in all shows that the plain click before the double click adds nothing.
        QCOMPARE(host.Asked.size(), size_t{1});
        QCOMPARE(host.Asked[0], item->data(Qt::UserRole).toInt());
        QCOMPARE(host.Panel.RowCount(), 1);
    }

    void ninetyNineRowsTakeOneMore()
    {
        THost host;
        // With 99 rows there is room for one: code 7 fills it, and codes 10 and 11 are not even
        // asked, so the user answers no question whose result would be dropped.
        host.Panel.SetRows(SomeRows(99));
        host.Select({7, 10, 11});
        host.Answers = {"1", "2", "3"};
        host.Panel.AddSelectedOperations();
        QCOMPARE(host.Panel.RowCount(), kMaxExtraOperations);
        QCOMPARE(host.Asked, std::vector<int32_t>{7});
    }

    void deleteRemovesTheSelectedRowAndSelectsTheFocusedOne()
    {
        THost host;
        host.Panel.SetRows(SomeRows(3));
        QTreeWidget& lv = host.Panel.OperaLV;
        lv.setFocus();
        // The middle of three rows is made current, so the rows left must be 0 and 2, and the
        // current one must be selected again, ready for another Del.
        lv.setCurrentItem(lv.topLevelItem(1));
        QTest::keyClick(&lv, Qt::Key_Delete);
        QCOMPARE(host.Panel.RowCount(), 2);
        QCOMPARE(host.RowTexts(0)[0], QString("Row 0"));
        QCOMPARE(host.RowTexts(1)[0], QString("Row 2"));
        QVERIFY(lv.currentItem() != nullptr && lv.currentItem()->isSelected());
        QCOMPARE(host.Changes, 1);

        // The menu: "Delete" needs a selected row, "Delete all" any row.
        lv.clearSelection();
        // The enabled states are read only after DoPopup, which brings the menu items up to date
        // with the list.
        host.Panel.PMOpera.DoPopup();
        QVERIFY(!host.Panel.MIDelete.Enabled());
        QVERIFY(host.Panel.MIDeleteAll.Enabled());
        host.Panel.MIDeleteAll.Click();
        QCOMPARE(host.Panel.RowCount(), 0);
        host.Panel.PMOpera.DoPopup();
        QVERIFY(!host.Panel.MIDeleteAll.Enabled());
        // Del on an empty list does nothing.
        QTest::keyClick(&lv, Qt::Key_Delete);
        // One report for Del and one for "Delete all"; Del on the empty list adds no third.
        QCOMPARE(host.Changes, 2);
    }

    void enableRuleAndRowsKeptWhenOff()
    {
        THost host;
        host.Panel.SetRows(SomeRows(2));
        QVERIFY(!host.Panel.CBOpera.Checked());
        QVERIFY(!host.Panel.CBRemoveStars.isEnabled());
        QVERIFY(!host.Panel.RBAfter.isEnabled() && !host.Panel.RBBefore.isEnabled());
        // The list's background while the operations are off, kept to show that switching them on
        // changes it.
        const QColor face = host.Panel.OperaLV.palette().color(QPalette::Base);

        host.ClickCentre(host.Panel.CBOpera);
        QVERIFY(host.Panel.CBOpera.Checked());
        QVERIFY(host.Panel.CBRemoveStars.isEnabled());
        QVERIFY(host.Panel.RBAfter.isEnabled() && host.Panel.RBBefore.isEnabled());
        QVERIFY(host.Panel.OperaLV.palette().color(QPalette::Base) != face);
        QCOMPARE(host.Changes, 1);

        host.ClickCentre(host.Panel.CBOpera);
        // Switching off keeps the rows in the panel and in the session's OperaLV; only the saved
        // lines leave them out, as the prefix test on "Filter=" checks.
        QCOMPARE(host.Panel.RowCount(), 2);
        TPreprocSession s;
        host.Panel.StoreToSession(s);
        QVERIFY(!s.CBOpera);
        QCOMPARE(s.OperaLV.size(), size_t{2});
        std::vector<std::string> lines;
        s.SaveSession(lines);
        for (const std::string& line : lines)
            QVERIFY2(line.rfind("Filter=", 0) != 0, line.c_str());
    }

    void removeStarsStaysOnOnlyWithTheDialogsOK()
    {
        THost host;
        // The star box is disabled until the operations are on, and a disabled box would not react
        // to the click.
        host.ClickCentre(host.Panel.CBOpera);
        host.ClickCentre(host.Panel.CBRemoveStars);
        QCOMPARE(FindStarsScript().Shown, 1);
        // The click checks the box and opens the dialog; its Cancel takes the check away again.
        QVERIFY(!host.Panel.CBRemoveStars.Checked());

        FindStarsScript().Result = vcl::mrOk;
        host.ClickCentre(host.Panel.CBRemoveStars);
        QCOMPARE(FindStarsScript().Shown, 2);
        QVERIFY(host.Panel.CBRemoveStars.Checked());

        // Switching it off asks nothing.
        host.ClickCentre(host.Panel.CBRemoveStars);
        QCOMPARE(FindStarsScript().Shown, 2);
        QVERIFY(!host.Panel.CBRemoveStars.Checked());
    }

    void aLoadedSetUpAsksNothing()
    {
        // Loading must not act like a click: with the box set from the session, the dialog stays
        // closed and no change is reported, although rows and boxes are replaced.
        THost host;
        TPreprocSession s;
        s.CBOpera = true;
        s.CBRemoveStars = true;
        s.OperaLV = SomeRows(3);
        host.Panel.LoadFromSession(s);
        QCOMPARE(FindStarsScript().Shown, 0);
        QVERIFY(host.Panel.CBOpera.Checked() && host.Panel.CBRemoveStars.Checked());
        QVERIFY(host.Panel.CBRemoveStars.isEnabled());
        QCOMPARE(host.Panel.RowCount(), 3);
        QCOMPARE(host.Changes, 0);

        TPreprocSession back;
        host.Panel.StoreToSession(back);
        QVERIFY(back.CBOpera && back.CBRemoveStars);
        QCOMPARE(back.OperaLV.size(), size_t{3});
        // Row 1 of SomeRows has the value "1" and After false, so a lost or swapped row would show
        // here.
        QCOMPARE(back.OperaLV[1].Value, std::string("1"));
        QCOMPARE(back.OperaLV[1].After, false);
        QCOMPARE(back.OperaLV[2].Code, 7);
    }

    void theRowsGoThroughTheFile()
    {
        QTemporaryDir dir;
        const std::string file = dir.filePath("OVPreOpera90.ini").toStdString();
        {
            // The first host is gone before the second one reads, so the rows can only have come
            // from the file.
            THost host;
            host.Select({2, 12});
            host.Answers = {"1.5", "40"};
            // Set before the rows are added, since each row takes its place from the radio buttons
            // at that moment.
            host.Panel.RBBefore.SetChecked(true);
            host.Panel.AddSelectedOperations();
            QVERIFY(host.Panel.SaveFilterList(file));
        }
        THost again;
        again.Panel.LoadFilterList(file);
        const std::vector<TFilterListRow> rows = again.Panel.Rows();
        QCOMPARE(rows.size(), size_t{2});
        QCOMPARE(rows[0].Code, 2);
        QCOMPARE(rows[0].Value, std::string("1.5"));
        QCOMPARE(rows[0].After, false);
        QCOMPARE(rows[1].Code, 12);
        QCOMPARE(rows[1].Value, std::string("40"));

        // A missing file leaves the rows alone.
        again.Panel.LoadFilterList(dir.filePath("none.ini").toStdString());
        QCOMPARE(again.Panel.RowCount(), 2);
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestPreprocExtraOperations)
#include "tst_PreprocExtraOperations.moc"
