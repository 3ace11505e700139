// The find dialog as a person uses it: typing in the text box (upper case,
// "*" as a blank, Enter for OK), the on-screen keyboard, the date fields in
// local time with their calendar steps, the list of last texts, and key
// texts delivered to the program's own focused control.

#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "atlas/DeepSkyTable.h"
#include "atlas/FindObject.h"
#include "atlas/QtKeySink.h"
#include "atlas/TMinorPlanets.h"
#include "atlas/TNGCIC.h"
#include "atlas/fGoto.h"
#include "base/options/TOVOptions.h"
#include "vcl/JulianDates.h"
#include "vcl/RecordingUiServices.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ov;

namespace {

// 30 June 2024, 20:00 UT.
const double kGotoEvening = JulianDate(2024, 6, 30.0 + 20.0 / 24.0);

// Gives the first key whose caption matches exactly, or null. The callers dereference the result
// at once, so they may ask only for captions that exist.
vcl::TButton* KeyOf(TFormGoto& form, const QString& caption)
{
    for (vcl::TButton* key : form.KeyboardButtons)
        if (key->Text() == caption) return key;
    return nullptr;
}

// The dialog object outlives a showing: tests read its results through FormGoto() afterwards, and
// a second Show in the same test meets the fields as the first one left them.
class TestFormGoto : public QObject
{
    Q_OBJECT

    std::unique_ptr<vcl::TRecordingUiServices> ui_;

    // Shows the dialog for JD; Act runs once it is shown and active.
    vcl::TModalResult Show(double jd, double offset, const std::function<void(TFormGoto&)>& act)
    {
        // Capturing by reference works because the hook is used only during the ShowGotoDialog
        // call below and is removed before Show returns.
        vcl::SetModalHook([&](vcl::TForm& shown) {
            auto* form = dynamic_cast<TFormGoto*>(&shown);
            QVERIFY(form != nullptr);
            // The last showing's deactivation first, so that this one stays active.
            QCoreApplication::processEvents();
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form));
            // Shown again, the offscreen window is still the focus window and
            // gets no new activation: the application is told directly.
            if (QApplication::activeWindow() != form) QApplication::setActiveWindow(form);
            act(*form);
            // An Act that neither accepts nor cancels would leave the dialog open, so it is
            // cancelled here. Tests that close it themselves have already set a modal result or
            // hidden it.
            if (form->isVisible() && form->ModalResult() == vcl::mrNone) form->ButCa.Click();
        });
        const vcl::TModalResult result = ShowGotoDialog(nullptr, jd, offset);
        vcl::SetModalHook(nullptr);
        return result;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        // The minor planets are a global list; clearing it keeps entries of one test out of the
        // searches of the next.
        GlobalMinorPlanets.Clear();
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        // Deleting the kept dialog makes the next test start with a new one, and it happens while
        // the services are still installed.
        delete FormGoto();
        vcl::SetUiServices(nullptr);
    }

    void typedTextResolvesAndEnterAccepts()
    {
        const vcl::TModalResult result = Show(kGotoEvening, 0.0, [](TFormGoto& form) {
            // The dialog opens with the newest of the last texts, here the default one after the
            // options were reset. It reads as coordinates, so OK is on without any typing.
            QCOMPARE(form.CBFind.Text(), QStringLiteral("18 53.7  +33 06"));
            QVERIFY(form.ButOK.isEnabled());
            QVERIFY(form.CoordinatesTyped);
            // With everything selected, the first typed key replaces the old text instead of
            // adding to it.
            form.CBFind.lineEdit()->selectAll();
            QTest::keyClicks(test::KeyTarget(form), "luna");
            QCOMPARE(form.CBFind.Text(), QStringLiteral("LUNA"));
            QCOMPARE(form.LabKind.Text(), QStringLiteral("Moon"));
            QVERIFY(!form.CoordinatesTyped);
            QVERIFY(form.ButOK.isEnabled());
            QTest::keyClick(test::KeyTarget(form), Qt::Key_Return);
        });
        QCOMPARE(result, vcl::mrOk);
        TFormGoto& form = *FormGoto();
        // The same search is made outside the dialog, for the same date, so the expected position
        // of the moving Moon need not be written down as numbers.
        const TFindResult moon = FindObject("luna", kGotoEvening, GlobalMinorPlanets);
        QCOMPARE(form.GetRA(), moon.RA);
        QCOMPARE(form.GetDec(), moon.Dec);
        QCOMPARE(form.LabRa1.Text(), QString::fromStdString(FindResultTexts(moon)[0]));
        // The accepted text enters at the front and the others move down one place: N 4565 goes
        // from third to fourth, and Vesta, which was fourth, drops out of these four.
        QCOMPARE(GlobalOptions.Atlas.LastFind1, std::string("LUNA"));
        QCOMPARE(GlobalOptions.Atlas.LastFind2, std::string("18 53.7  +33 06"));
        QCOMPARE(GlobalOptions.Atlas.LastFind4, std::string("N 4565"));
        QCOMPARE(form.CBFind.Item(0), QStringLiteral("LUNA"));
    }

    // Messier and NGC designations come from the program's own table beside
    // it when the user has no OpenNGC download.
    void deepSkyObjectsAreFoundInTheProgramsTable()
    {
        QTemporaryDir folder;
        QVERIFY(QFile::copy(QStringLiteral(ORVETICA_TEST_DATA "/../../resources/atlas/orvetic6.dat"),
                            folder.path() + "/orvetic6.dat"));
        // The folder is given with a closing slash, which QTemporaryDir's path does not have.
        GlobalOptions.ProgramFolder = folder.path().toStdString() + "/";
        // Both tables are reset after the folder is set, so that data loaded earlier from
        // elsewhere does not answer the searches.
        ResetNGCInstance();
        ResetDeepSkyTable();
        struct TCase
        {
            const char* Typed;
            // Both in degrees, as GetRA and GetDec return them.
            double RA, Dec;
        };
        // NGC 224 (M31) and NGC 7000 (20h 59.3m, +44 32'), J2000 degrees.
        const TCase cases[] = {{"m31", 10.685, 41.269},
                               {"m 31", 10.685, 41.269},
                               {"ngc224", 10.685, 41.269},
                               {"ngc 7000", 314.8, 44.5}};
        for (const TCase& c : cases) {
            const vcl::TModalResult result = Show(kGotoEvening, 0.0, [&c](TFormGoto& form) {
                form.CBFind.lineEdit()->selectAll();
                QTest::keyClicks(test::KeyTarget(form), c.Typed);
                QVERIFY2(form.ButOK.isEnabled(), c.Typed);
                QVERIFY2(form.LabRa1.Text() != QStringLiteral("-"), c.Typed);
                // OK would also be on for typed coordinates; the index shows that a deep-sky entry
                // was found.
                QVERIFY2(form.DeepSkyIndex >= 0, c.Typed);
                QTest::keyClick(test::KeyTarget(form), Qt::Key_Return);
            });
            QCOMPARE(result, vcl::mrOk);
            // The 0.2 degree margin takes in the rounded figures: 20h 59.3m is 314.825 degrees
            // against 314.8 in the table above, and +44 32' is 44.533 against 44.5.
            QVERIFY2(std::abs(FormGoto()->GetRA() - c.RA) < 0.2, c.Typed);
            QVERIFY2(std::abs(FormGoto()->GetDec() - c.Dec) < 0.2, c.Typed);
        }
        // No message box may have appeared in any of the four showings.
        QVERIFY(ui_->Boxes.empty());
        // Reset once more, because the temporary folder disappears at the end of this test and
        // later tests must not go on with its table.
        ResetNGCInstance();
        ResetDeepSkyTable();
    }

    void aTextResolvingToNothingLeavesOkOff()
    {
        const vcl::TModalResult result = Show(kGotoEvening, 0.0, [](TFormGoto& form) {
            form.CBFind.lineEdit()->selectAll();
            QTest::keyClicks(test::KeyTarget(form), "xyz*1");
            QCOMPARE(form.CBFind.Text(), QStringLiteral("XYZ 1"));
            QVERIFY(!form.ButOK.isEnabled());
            for (const vcl::TLabel* label :
                 {&form.LabRa1, &form.LabRa2, &form.LabRa3, &form.LabDe1, &form.LabDe2, &form.LabDe3})
                QCOMPARE(label->Text(), QStringLiteral("-"));
            // With OK off, Enter must do nothing: the dialog stays visible with no modal result,
            // and only Escape ends it.
            QTest::keyClick(test::KeyTarget(form), Qt::Key_Return);
            QCOMPARE(form.ModalResult(), vcl::mrNone);
            QVERIFY(form.isVisible());
            QTest::keyClick(test::KeyTarget(form), Qt::Key_Escape);
        });
        QCOMPARE(result, vcl::mrCancel);
        // A cancelled dialog leaves the last texts as they were.
        QCOMPARE(GlobalOptions.Atlas.LastFind1, std::string("18 53.7  +33 06"));
    }

    void onScreenKeyboardTypesIntoTheTextBox()
    {
        Show(kGotoEvening, 0.0, [](TFormGoto& form) {
            QCOMPARE(form.KeyboardButtons.size(), size_t(42));
            form.ButDeleteClick();
            QCOMPARE(form.CBFind.Text(), QString());
            QVERIFY(!form.ButOK.isEnabled());
            // The focus in a date field goes back to the text box first.
            form.EdY.setFocus();
            // A digit after a single letter gets a blank before it: M and 5 give "M 5". The next
            // digit follows directly, giving "M 51".
            form.ButsKeyboardClick(*KeyOf(form, "M"));
            form.ButsKeyboardClick(*KeyOf(form, "5"));
            QCOMPARE(form.CBFind.Text(), QStringLiteral("M 5"));
            form.ButsKeyboardClick(*KeyOf(form, "1"));
            QCOMPARE(form.CBFind.Text(), QStringLiteral("M 51"));
            // This key takes away the last character, so "M 51" becomes "M 5" again.
            form.ButsKeyboardClick(*KeyOf(form, "<"));
            QCOMPARE(form.CBFind.Text(), QStringLiteral("M 5"));
            form.ButsKeyboardClick(*KeyOf(form, ""));
            form.ButsKeyboardClick(*KeyOf(form, "+"));
            form.ButsKeyboardClick(*KeyOf(form, "."));
            form.ButsKeyboardClick(*KeyOf(form, "/"));
            QCOMPARE(form.CBFind.Text(), QStringLiteral("M 5 +./"));
            form.ButDeleteClick();
            form.ButsKeyboardClick(*KeyOf(form, "N"));
            form.ButsKeyboardClick(*KeyOf(form, "G"));
            form.ButsKeyboardClick(*KeyOf(form, "4"));
            // no blank after more than one letter
            QCOMPARE(form.CBFind.Text(), QStringLiteral("NG4"));
        });
    }

    void dateFieldsInLocalTime()
    {
        Show(kGotoEvening, 0.0, [](TFormGoto& form) {
            QCOMPARE(form.EDhh.GetIntValue(), 20);
            // Index 1 is local time. The choice stays with the dialog, and the next showing relies
            // on it.
            form.CbUT.SetItemIndex(1);
        });
        // The offset is a fraction of a day: 2/24 is two hours, so 20:00 UT shows as 22:00, still
        // on the 30th.
        Show(kGotoEvening, 2.0 / 24.0, [](TFormGoto& form) {
            QVERIFY(form.IsLocalTime());
            QCOMPARE(form.EdD.GetIntValue(), 30);
            QCOMPARE(form.EDhh.GetIntValue(), 22);
            QCOMPARE(form.EDmm.GetIntValue(), 0);
            // The date comes back in UT although the fields show local time. The tolerance of 1e-8
            // day is just under a millisecond.
            QVERIFY(std::fabs(form.GetJulianDate() - kGotoEvening) < 1e-8);
        });
        // The image window passes no date: the fields keep theirs.
        Show(0.0, 0.0, [](TFormGoto& form) {
            QCOMPARE(form.EDhh.GetIntValue(), 22);
            // Back to UT, so the date set next appears in the fields unshifted.
            form.CbUT.SetItemIndex(0);
            // 86399 of 86400 seconds is 23:59:59, the last second of the year. One step up must
            // therefore carry through minute, hour, day and month into 2025.
            form.SetJulianDate(JulianDate(2024, 12, 31.0) + 86399.0 / 86400.0);
            QCOMPARE(form.EDss.GetIntValue(), 59);
            form.EDss.setFocus();
            form.EDss.StepUp();
            QCOMPARE(form.EdY.GetIntValue(), 2025);
            QCOMPARE(form.EdM.GetIntValue(), 1);
            QCOMPARE(form.EdD.GetIntValue(), 1);
            QCOMPARE(form.EDhh.GetIntValue(), 0);
            QCOMPARE(form.EDmm.GetIntValue(), 0);
            QCOMPARE(form.EDss.GetIntValue(), 0);
            // The month borrows from the year in the same way: January 2025 steps down to December
            // 2024, with the day still 1.
            form.EdM.StepDown();
            QCOMPARE(form.EdY.GetIntValue(), 2024);
            QCOMPARE(form.EdM.GetIntValue(), 12);
            // The calendar takes the fields' date and gives its day back.
            form.ButCalendarClick();
            QVERIFY(form.GBCalendar.isVisible());
            QCOMPARE(form.Calendar.selectedDate(), QDate(2024, 12, 1));
            // 29 February exists because 2024 is a leap year; the choice reaches the fields only
            // with the calendar's OK.
            form.Calendar.setSelectedDate(QDate(2024, 2, 29));
            form.ButCalOKClick();
            QVERIFY(!form.GBCalendar.isVisible());
            QCOMPARE(form.EdM.GetIntValue(), 2);
            QCOMPARE(form.EdD.GetIntValue(), 29);
        });
    }

    void anEarlierTextChosenMovesToTheFront()
    {
        Show(kGotoEvening, 0.0, [](TFormGoto& form) {
            // The index counts from 0, so 2 is the third text. FindObject is called directly to
            // resolve the chosen text before OK is pressed.
            form.CBFind.SetItemIndex(2);
            form.FindObject();
            QCOMPARE(form.CBFind.Text(), QStringLiteral("N 4565"));
            form.ButOKClick();
        });
        // The chosen text moves and is not copied: the two that stood before it slide down one
        // place, and Vesta in fourth place is untouched.
        QCOMPARE(GlobalOptions.Atlas.LastFind1, std::string("N 4565"));
        QCOMPARE(GlobalOptions.Atlas.LastFind2, std::string("18 53.7  +33 06"));
        QCOMPARE(GlobalOptions.Atlas.LastFind3, std::string("M 51"));
        QCOMPARE(GlobalOptions.Atlas.LastFind4, std::string("Vesta"));
    }

    void observatoryLine()
    {
        // With no origin name the dialog must show its placeholder name and zero coordinates.
        GlobalOptions.Observatory.Origin.clear();
        Show(kGotoEvening, 0.0, [](TFormGoto& form) {
            QCOMPARE(form.LabName.Text(), QStringLiteral("Name ?"));
            QCOMPARE(form.LabLon.Text(), QStringLiteral("+000.00000   +00.00000"));
            GlobalOptions.Observatory.Origin = "Pic du Midi";
            GlobalOptions.Observatory.Lon = 0.1423;
            GlobalOptions.Observatory.Lat = 42.9364;
            GlobalOptions.Observatory.UseCoordinatesParallax = true;
            // The options were changed while the dialog was already open, so the labels have to be
            // refreshed by this call. The coordinates appear with a sign and five decimals: 0.1423
            // becomes +0.14230.
            form.ShowObservatory();
            QCOMPARE(form.LabName.Text(), QStringLiteral("Pic du Midi"));
            QCOMPARE(form.LabLon.Text(), QStringLiteral("+0.14230   +42.93640"));
            // no image
            QVERIFY(!form.ButMPTime.isEnabled());
            QVERIFY(!form.ButCoordImage.isEnabled());
        });
    }

    void missingOrbitFilesAreTold()
    {
        // A folder that does not exist makes the load fail.
        GlobalOptions.Atlas.MPCOrbDir = "/nonexistent/orbits";
        Show(kGotoEvening, 0.0, [](TFormGoto& form) {
            QVERIFY(form.ButOpenMPC.isVisible());
            form.ButOpenMPCClick();
            // After the failure the button stays usable, so the user can try again.
            QVERIFY(form.ButOpenMPC.isEnabled());
            QVERIFY(!form.OrbitsLoaded);
        });
        // The recording services keep the message box in a list, so the test can count it and
        // compare its text: the file name first, then the folder searched.
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Catalog"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("MPCORB.dat - Not found. /nonexistent/orbits"));
    }

    void keyTextsReachTheFocusedEdit()
    {
        QWidget window;
        // The edit is declared after its parent window and so is destroyed first; in the other
        // order the parent would try to delete an object on the stack.
        QLineEdit edit(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit.setFocus();
        // The key texts go to whichever control has the focus, so the test means nothing without
        // it.
        QVERIFY(edit.hasFocus());
        for (const char* key : {"a", "7", "SPACE", "+", "-", ".", "/", "B"})
            QVERIFY(SendKeyTextToFocus(key));
        // A capital "B" arrives as a small b: the text names the key, and no Shift goes with it.
        QCOMPARE(edit.text(), QStringLiteral("a7 +-./b"));
        // From "a7 +-./b" BACKSPACE removes the b, left steps before the slash and DEL removes the
        // slash. Key names are accepted in small letters too.
        QVERIFY(SendKeyTextToFocus("BACKSPACE"));
        QVERIFY(SendKeyTextToFocus("left"));
        QVERIFY(SendKeyTextToFocus("DEL"));
        QCOMPARE(edit.text(), QStringLiteral("a7 +-."));
        // A text that is neither one character nor a known key name is refused, and the selection
        // checked next shows that nothing was typed.
        QVERIFY(!SendKeyTextToFocus("AB"));
        QVERIFY(SendKeyTextToFocus("CTRL+A"));
        QCOMPARE(edit.selectedText(), QStringLiteral("a7 +-."));
        QVERIFY(SendKeyTextToFocus("delete"));
        QCOMPARE(edit.text(), QString());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGoto)
#include "tst_fGoto.moc"
