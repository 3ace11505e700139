/*
 * Checks that the values of a form's tagged controls survive the way into the text lines of a
 * TAutosaver and back, and that dialogs share one position through the options. StoreForm writes
 * one line per control, made of an encoded form and control name, a percent sign and the value;
 * RestoreForm looks the controls up by those names. Names and tags must therefore be set before
 * either call. The tests either store one TStoredForm and restore into another, or write lines by
 * hand with Line, and Decoded turns lines back into names and values for comparing. Each test has
 * its own form and store, so nothing is shared between them.
 */
#include "gui/support/GuiTestMain.h"

#include "base/AutosaverForms.h"
#include "base/FormPosition.h"
#include "base/options/TOVOptions.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "vcl/EOrvetica.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TRadioGroup.h"

#include <QtTest>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

using TLines = std::vector<std::string>;

// Sets both things the store goes by, the object name and the tag, and hands the same control
// back.
template <class T> T& Tagged(T& control, const char* name)
{
    control.setObjectName(QString::fromLatin1(name));
    control.Tag = AutosaveTag;
    return control;
}

// A dialog with one tagged control of every kind the store records, a tagged
// label (no value) and an untagged edit.
class TStoredForm : public TForm
{
public:
    TStoredForm()
    {
        // Case does not matter in names: they are set here in mixed case and come back in
        // capitals, so "neGain" is found as NEGAIN and the form as FORMCOLOR.
        setObjectName(QStringLiteral("FormColor"));
        Tagged(Ed1, "Ed1");
        Tagged(Ed10, "ED10");
        Tagged(Gain, "neGain");
        Tagged(Label, "LABEL");
        Plain.setObjectName(QStringLiteral("PLAIN"));
        Tagged(Check, "cbSave");
        Tagged(MyCheck, "MCB");
        Tagged(Red, "RBRED");
        Tagged(Green, "RBGREEN");
        Tagged(Combo, "COMBO");
        Tagged(List, "LIST");
        Tagged(Group, "GROUP");
        for (const char* item : {"a", "b", "c"}) {
            Combo.AddItem(QString::fromLatin1(item));
            List.AddItem(QString::fromLatin1(item));
            Group.AddItem(QString::fromLatin1(item));
        }
        // Clears the selection once the items are in, so that an untouched form stores the combo
        // box as -1.
        Combo.SetItemIndex(-1);
    }

    // The order of these members is the order in which the controls are created, and so the order
    // of the stored lines. They are destroyed before the form's base class, which then no longer
    // has them as children to delete.
    TEdit Ed1{this};
    TEdit Ed10{this};
    TNumEdit Gain{this};
    TLabel Label{this};
    TEdit Plain{this};
    TCheckBox Check{this};
    TMyChkBox MyCheck{this};
    TMyRadButton Red{this};
    TMyRadButton Green{this};
    TComboBox Combo{this};
    TListBox List{this};
    TRadioGroup Group{this};
};

// The stored lines of Store as control name -> value, for the form Form; a
// line of another shape shows as an entry of its own.
std::map<std::string, std::string> Decoded(const TAutosaver& store, const std::string& form)
{
    std::map<std::string, std::string> values;
    for (const std::string& line : store.Lines) {
        // Splits at the first percent sign, so a value may contain more of them.
        const size_t percent = line.find('%');
        std::string lineForm, control;
        if (percent == std::string::npos ||
            !TAutosaver::DecodeIdent(line.substr(0, percent), lineForm, control)) {
            // The bad line becomes a key that no test expects, so a comparison fails and prints it
            // instead of passing over it.
            values["undecodable: " + line] = "";
            continue;
        }
        if (lineForm == form) values[control] = line.substr(percent + 1);
    }
    return values;
}

// Builds a line the way the store does, so tests that write lines by hand do not depend on how
// names are encoded.
std::string Line(const char* form, const char* control, const char* value)
{
    return TAutosaver::EncodeIdent(form, control) + "%" + value;
}

class TestAutosaverForms : public QObject
{
    Q_OBJECT

private slots:
    void storeRecordsEveryTaggedControlByKind()
    {
        TStoredForm form;
        form.Ed1.SetText(QStringLiteral("Zürich 1"));
        form.Gain.SetValue(1.5);
        form.Plain.SetText(QStringLiteral("not stored"));
        form.Check.SetChecked(true);
        form.Green.SetChecked(true);
        form.List.SetItemIndex(2);
        form.Group.SetItemIndex(1);
        TAutosaver store;
        StoreForm(store, form);
        // Ten entries: the tagged label has no value and the untagged edit is left out. An empty
        // edit still gets its line, and a cleared box is stored as 0.
        const std::map<std::string, std::string> expected{
            {"ED1", "Zürich 1"}, {"ED10", ""},     {"NEGAIN", "1.5"}, {"CBSAVE", "1"}, {"MCB", "0"},
            {"RBRED", "0"},      {"RBGREEN", "1"}, {"COMBO", "-1"},   {"LIST", "2"},   {"GROUP", "1"}};
        QCOMPARE(Decoded(store, "FORMCOLOR"), expected);
        // The map would hide a control stored twice, so the number of lines is compared as well.
        QCOMPARE(store.Lines.size(), expected.size());
        // In creation order.
        QCOMPARE(store.Lines.front(), Line("FormColor", "ED1", "Zürich 1"));
    }

    void storingAgainReplacesOnlyTheChangedLine()
    {
        TStoredForm form;
        TAutosaver store;
        // A line that cannot be decoded must survive both later stores, at its place.
        store.Lines = {"first line of someone else"};
        form.Ed1.SetText(QStringLiteral("one"));
        form.Ed10.SetText(QStringLiteral("ten"));
        StoreForm(store, form);
        const TLines before = store.Lines;
        StoreForm(store, form);
        QCOMPARE(store.Lines, before);

        form.Ed1.SetText(QStringLiteral("uno"));
        StoreForm(store, form);
        QCOMPARE(store.Lines.size(), before.size());
        // Compares position by position: the new value has to take the place of the old line, not
        // be appended at the end.
        for (size_t i = 0; i < before.size(); ++i) {
            if (before[i] == Line("FormColor", "ED1", "one"))
                QCOMPARE(store.Lines[i], Line("FormColor", "ED1", "uno"));
            else
                QCOMPARE(store.Lines[i], before[i]);
        }
    }

    void restoreSetsTheControlsBack()
    {
        TStoredForm stored;
        stored.Ed10.SetText(QStringLiteral("ten"));
        stored.Gain.SetValue(-3.25);
        stored.Check.SetChecked(true);
        stored.MyCheck.SetChecked(true);
        stored.Green.SetChecked(true);
        stored.List.SetItemIndex(1);
        stored.Group.SetItemIndex(2);
        TAutosaver store;
        StoreForm(store, stored);

        TStoredForm form;
        // The target starts out different from the stored form, so that the restore has to clear a
        // selection and uncheck a button, not just leave them be.
        form.Combo.SetItemIndex(2);
        form.Red.SetChecked(true);
        RestoreForm(store, form);
        QCOMPARE(form.Ed10.Text(), QStringLiteral("ten"));
        QCOMPARE(form.Gain.GetValue(), -3.25);
        QVERIFY(form.Check.Checked());
        QVERIFY(form.MyCheck.Checked());
        QVERIFY(form.Green.Checked());
        QVERIFY(!form.Red.Checked());
        // No selection is stored as -1 and restored as none.
        QCOMPARE(form.Combo.ItemIndex(), -1);
        QCOMPARE(form.List.ItemIndex(), 1);
        QCOMPARE(form.Group.ItemIndex(), 2);
    }

    void checkStatesChangeThroughTheirClickEvent()
    {
        TStoredForm form;
        int checkClicks = 0, myClicks = 0, redClicks = 0, greenClicks = 0;
        form.Check.OnClick = [&](TComponent*) { ++checkClicks; };
        form.MyCheck.OnClick = [&](TComponent*) { ++myClicks; };
        form.Red.OnClick = [&](TComponent*) { ++redClicks; };
        form.Green.OnClick = [&](TComponent*) { ++greenClicks; };
        form.Red.SetChecked(true);
        // Set back to zero because checking Red above may itself have counted as a click.
        redClicks = 0;
        TAutosaver store;
        // "7" stands for a checked state that is not written as 1. Green's line comes before
        // Red's, so Red is already unchecked through the group when its own 0 is read, and its
        // handler is not called.
        store.Lines = {Line("FormColor", "CBSAVE", "1"), Line("FormColor", "MCB", "7"),
                       Line("FormColor", "RBGREEN", "1"), Line("FormColor", "RBRED", "0")};
        RestoreForm(store, form);
        QCOMPARE(checkClicks, 1);
        QCOMPARE(myClicks, 1);
        QCOMPARE(greenClicks, 1);
        QCOMPARE(redClicks, 0);
        QVERIFY(!form.Red.Checked());
        // The same states again change nothing and call nothing.
        RestoreForm(store, form);
        QCOMPARE(checkClicks, 1);
        QCOMPARE(myClicks, 1);
        QCOMPARE(greenClicks, 1);
    }

    // An empty value means different things by kind: it clears an edit, but leaves a check box and
    // a radio group as they were.
    void emptyAndUnreadableValues()
    {
        TStoredForm form;
        form.Ed1.SetText(QStringLiteral("kept?"));
        form.Check.SetChecked(true);
        form.List.SetItemIndex(2);
        form.Group.SetItemIndex(1);
        TAutosaver store;
        store.Lines = {Line("FormColor", "ED1", ""), Line("FormColor", "CBSAVE", ""),
                       Line("FormColor", "LIST", "two"), Line("FormColor", "GROUP", "")};
        RestoreForm(store, form);
        QCOMPARE(form.Ed1.Text(), QString());
        QVERIFY(form.Check.Checked());
        // An integer that is none reads as 0.
        QCOMPARE(form.List.ItemIndex(), 0);
        QCOMPARE(form.Group.ItemIndex(), 1);
    }

    void linesOfOtherFormsAndShapesAreIgnored()
    {
        TStoredForm form;
        TAutosaver store;
        // The lines are, in turn: empty, starting with the percent sign, without any, two with
        // made-up names, one for another form, one for an untagged control and one for a control
        // that does not exist. The last is valid and shows that the ones before it do not end the
        // restore.
        store.Lines = {"",
                       "%" + TAutosaver::EncodeIdent("FormColor", "ED1") + "%x",
                       TAutosaver::EncodeIdent("FormColor", "ED1"),
                       "A?B%1",
                       "ab?cd%zzz",
                       Line("FormOther", "ED1", "other form"),
                       Line("FormColor", "PLAIN", "untagged"),
                       Line("FormColor", "MISSING", "gone"),
                       Line("FormColor", "ED10", "ten")};
        const TLines before = store.Lines;
        RestoreForm(store, form);
        QCOMPARE(form.Ed1.Text(), QString());
        QCOMPARE(form.Plain.Text(), QString());
        QCOMPARE(form.Ed10.Text(), QStringLiteral("ten"));
        // Ignored lines are kept, as they may belong to something else that uses the store.
        QCOMPARE(store.Lines, before);
    }

    void aRenamedFormLeavesItsOldLinesInert()
    {
        TStoredForm form;
        form.Ed1.SetText(QStringLiteral("old name"));
        TAutosaver store;
        StoreForm(store, form);
        const TLines before = store.Lines;

        TStoredForm renamed;
        // The name is read when the form is stored or restored, so changing it after construction
        // is enough.
        renamed.setObjectName(QStringLiteral("FormColour"));
        RestoreForm(store, renamed);
        QCOMPARE(renamed.Ed1.Text(), QString());
        StoreForm(store, renamed);
        // The new name adds a full second set of lines behind the old ones, which stay unchanged.
        QCOMPARE(store.Lines.size(), 2 * before.size());
        QVERIFY(std::equal(before.begin(), before.end(), store.Lines.begin()));
    }

    void aLabelWithTheNameIsPassedOver()
    {
        TStoredForm form;
        TEdit late(&form);
        // Gives a second control the name of the tagged label, which was created first. The search
        // must go on past the label, since that can take no value.
        Tagged(late, "LABEL");
        TAutosaver store;
        store.Lines = {Line("FormColor", "LABEL", "reached")};
        RestoreForm(store, form);
        QCOMPARE(late.Text(), QStringLiteral("reached"));
        QCOMPARE(form.Label.Text(), QString());
    }

    void aFailingControlDoesNotStopTheOthers()
    {
        TStoredForm form;
        form.Check.OnClick = [](TComponent*) { throw EOrvetica("handler failed"); };
        TAutosaver store;
        store.Lines = {Line("FormColor", "CBSAVE", "1"), Line("FormColor", "ED10", "after")};
        RestoreForm(store, form);
        // The box keeps its new state although its handler threw, and the exception does not reach
        // the caller of RestoreForm.
        QVERIFY(form.Check.Checked());
        QCOMPARE(form.Ed10.Text(), QStringLiteral("after"));
    }

    void aBadControlNameStopsTheStoreThere()
    {
        TStoredForm form;
        TEdit bad(&form);
        // A hyphen is not allowed in an encoded name, so storing this control raises an exception.
        Tagged(bad, "ED-1");
        TEdit after(&form);
        Tagged(after, "AFTER");
        TAutosaver store;
        bool raised = false;
        try {
            StoreForm(store, form);
        } catch (const EOrvetica& e) {
            raised = true;
            QCOMPARE(std::string(e.what()), std::string("EncodeIden"));
        }
        // Without this flag the test would also pass if StoreForm raised nothing.
        QVERIFY(raised);
        const std::map<std::string, std::string> stored = Decoded(store, "FORMCOLOR");
        // The ten controls created before the bad one are already stored when the exception comes;
        // the one after it is not.
        QCOMPARE(stored.size(), size_t{10});
        QVERIFY(stored.count("AFTER") == 0);
    }

    void handlersMayRecordWhileTheFormIsRestored()
    {
        TStoredForm form;
        TAutosaver store;
        store.Lines = {Line("FormColor", "CBSAVE", "1"), Line("FormColor", "ED10", "ten")};
        // Adds 100 lines while RestoreForm is still working through the store. The vector may move
        // its contents as it grows, so a reference or iterator held across the handler would be
        // left dangling. Two lines plus 100 make the 102 expected below.
        form.Check.OnClick = [&](TComponent*) {
            for (int i = 0; i < 100; ++i)
                store.SetValue(TAutosaver::EncodeIdent("Other", "C" + std::to_string(i)), "1");
        };
        RestoreForm(store, form);
        QCOMPARE(form.Ed10.Text(), QStringLiteral("ten"));
        QCOMPARE(store.Lines.size(), size_t{102});
    }

    // One left and top pair in the options serves every dialog, so a position saved from the first
    // form is where the second one opens.
    void dialogPositionIsShared()
    {
        TOVOptions options;
        TForm first;
        first.move(30, 40);
        SaveFormPos(options, first);
        QCOMPARE(options.DialogLeft, 30);
        QCOMPARE(options.DialogTop, 40);
        TForm second;
        RestoreFormPos(options, second);
        QCOMPARE(second.pos(), QPoint(30, 40));
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestAutosaverForms)
#include "tst_AutosaverForms.moc"
