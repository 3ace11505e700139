/*
 * Tests the guide options dialog and the three places its values move between: its controls,
 * GlobalOptions.Guide and .gud files. OK writes the controls to the options, Cancel writes
 * nothing, and saving or opening a file touches only the file and the controls. A recording UI
 * service stands in for file dialogs and message boxes: paths are queued before the click that
 * asks for them, and boxes are counted afterwards. Steps that need the dialog on screen run in a
 * modal hook, which has to close it with OK or Cancel. The options, the hook and the service are
 * global, so init and cleanup set them anew around each test.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/GUIFormOptGuide.h"
#include "devicewindows/fGUITelescope.h"
#include "platform/Clock.h"
#include "vcl/ControlColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace ov;

namespace {

// Judges by colour alone: clWindow means that the field applies. Whether it is enabled is not
// looked at, because in this dialog inactive fields can still be edited.
bool ActiveColor(const QWidget& field)
{
    return vcl::ControlColor(field, vcl::clBtnFace) == vcl::clWindow;
}

class TestFormGUIOptGuide : public QObject
{
    Q_OBJECT

    vcl::TRecordingUiServices ui_;
    // One folder for all tests of the class, so each test uses a file name of its own. It is
    // removed together with the test object.
    QTemporaryDir folder_;

    // Builds a dialog that is not yet shown and has no parent, so the returned pointer is its only
    // owner. Tests of ShowGuideOptionsDialog do not use it, as that function brings up its own
    // dialog.
    std::unique_ptr<TFormGUIOptGuide> MakeDialog()
    {
        return std::unique_ptr<TFormGUIOptGuide>(vcl::CreateForm<TFormGUIOptGuide>(nullptr));
    }

    // The value the store holds for the dialog's control Control (upper
    // case), "(none)" when it has no line of it.
    static std::string StoredValue(const TAutosaver& store, const char* control)
    {
        // A line is the encoded form and control name, a percent sign and the value. With the sign
        // in the prefix, cutting the prefix off leaves just the value, such as "250".
        const std::string prefix = TAutosaver::EncodeIdent("FORMGUIOPTGUIDE", control) + "%";
        std::string value = "(none)";
        // The loop runs to the end, so the last line wins if a control occurs twice.
        for (const std::string& line : store.Lines)
            if (line.starts_with(prefix)) value = line.substr(prefix.size());
        return value;
    }

    // Gives an empty array for a file that cannot be opened, the same as for an empty file.
    static QByteArray ReadAll(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Queues one answer for one file dialog. Call it before the click, because the dialog is
    // answered while the click is being handled.
    void AnswerFile(const std::string& path)
    {
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{path}});
    }

private slots:
    void init()
    {
        // Tests compare with the defaults, such as 6.5 for DontGuideMAX, so they must start from
        // reset options.
        ResetGlobalOptions();
        vcl::SetUiServices(&ui_);
        // ui_ lives as long as the test object, so boxes, recorded dialogs and unused answers of
        // an earlier test have to be emptied here.
        ui_.Boxes.clear();
        ui_.FileDialogs.clear();
        ui_.FileAnswers.clear();
    }
    void cleanup()
    {
        // The hooks capture local variables of the tests by reference, so none may outlive its
        // test.
        vcl::SetModalHook(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void okStoresThePauseInSecondsAndShowsItAgainInMilliseconds()
    {
        // The options hold seconds and the dialog shows milliseconds: 0.4 appears as 400, and the
        // 250 entered below is stored as 0.25.
        GlobalOptions.Guide.PauseAfterPulse = 0.4;
        bool shown = false;
        vcl::SetModalHook([&](vcl::TForm& form) {
            // The cast to a reference throws if some other form is shown, so a wrong window cannot
            // pass unnoticed.
            auto& dialog = dynamic_cast<TFormGUIOptGuide&>(form);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Calibration and Options"));
            QCOMPARE(dialog.EdPausePulse.GetValue(), 400.0);
            QVERIFY(!dialog.GBAO.isVisible());
            dialog.EdPausePulse.SetValue(250);
            dialog.EdMaxPulse.SetValue(4200);
            dialog.CBCorrRAMode.SetItemIndex(1);
            // A failing QCOMPARE in the hook leaves only the lambda, not the test. This flag
            // proves that the hook ran and got past its checks.
            shown = true;
            dialog.ButOK.Click();
        });
        QVERIFY(ShowGuideOptionsDialog());
        QVERIFY(shown);
        QCOMPARE(GlobalOptions.Guide.PauseAfterPulse, 0.25);
        QCOMPARE(GlobalOptions.Guide.MaxPulseMilliSec, 4200);
        QCOMPARE(GlobalOptions.Guide.CorrectionRAIndex, 1);
        // The second showing starts from the stored options, so 0.25 has to come back as 250.
        // Cancel then makes the function return false.
        vcl::SetModalHook([&](vcl::TForm& form) {
            auto& dialog = dynamic_cast<TFormGUIOptGuide&>(form);
            QCOMPARE(dialog.EdPausePulse.GetValue(), 250.0);
            dialog.ButCancel.Click();
        });
        QVERIFY(!ShowGuideOptionsDialog());
    }

    void cancelWritesNothing()
    {
        vcl::SetModalHook([&](vcl::TForm& form) {
            auto& dialog = dynamic_cast<TFormGUIOptGuide&>(form);
            // Both entries differ from the defaults, 20 against 6.5 and off against on, so a value
            // that slipped through would be seen.
            dialog.EDMaxDrift.SetValue(20);
            dialog.CBNorth.SetChecked(false);
            dialog.ButCancel.Click();
        });
        QVERIFY(!ShowGuideOptionsDialog());
        QCOMPARE(GlobalOptions.Guide.DontGuideMAX, 6.5);
        QVERIFY(GlobalOptions.Guide.EnableDecNorth);
    }

    // With no file opened, OK stores the first setup (EdX1 gives 6.0) and leaves the second at
    // 4.5, although EdX2 and CbInvX2 were changed. After a file has been opened the second setup
    // is stored too, as the test of the saved file shows.
    void theHiddenBridgeAloneDoesNotChangeSetupTwo()
    {
        auto dialog = MakeDialog();
        vcl::SetModalHook([&](vcl::TForm&) {
            dialog->EdX2.SetValue(12.0);
            dialog->CbInvX2.SetChecked(true);
            dialog->EdX1.SetValue(6.0);
            dialog->ButOK.Click();
        });
        QCOMPARE(dialog->ShowModal(), vcl::mrOk);
        QCOMPARE(GlobalOptions.Guide.CalRA(false), 6.0);
        QCOMPARE(GlobalOptions.Guide.CalRA(true), 4.5);
        QVERIFY(!GlobalOptions.Guide.CalInvX(true));
    }

    void fieldColoursFollowTheModes()
    {
        auto dialog = MakeDialog();
        // Mode 0 is the default and leaves both correction fields inactive. Mode 2 activates
        // EdCorrRA and EdCalibDec, mode 1 only EdCorrRA.
        QVERIFY(!ActiveColor(dialog->EdCorrRA));
        QVERIFY(!ActiveColor(dialog->EdCalibDec));
        QVERIFY(!ActiveColor(dialog->EdBacklash));
        QVERIFY(!ActiveColor(dialog->CBCalibSidePier));
        // Chosen by the person: the list's activation.
        dialog->CBCorrRAMode.SetItemIndex(2);
        // Qt emits activated only for a person's choice, not for an index set by code, so the test
        // has to emit it.
        emit dialog->CBCorrRAMode.activated(2);
        QVERIFY(ActiveColor(dialog->EdCorrRA));
        QVERIFY(ActiveColor(dialog->EdCalibDec));
        dialog->CBCorrRAMode.SetItemIndex(1);
        emit dialog->CBCorrRAMode.activated(1);
        QVERIFY(ActiveColor(dialog->EdCorrRA));
        QVERIFY(!ActiveColor(dialog->EdCalibDec));
        // click() toggles the box and sends the signals of a real click.
        dialog->CBAutoBacklash.click();
        QVERIFY(ActiveColor(dialog->EdBacklash));
        dialog->CBInvertRA.click();
        QVERIFY(ActiveColor(dialog->CBCalibSidePier));
        // The fields stay editable whatever their colour.
        QVERIFY(dialog->EdCorrRA.isEnabled() && dialog->EdBacklash.isEnabled());
        // The defaults of RA and DEC give the colours back.
        dialog->ButDefRA.Click();
        dialog->ButDefDEC.Click();
        QCOMPARE(dialog->CBCorrRAMode.ItemIndex(), 0);
        QVERIFY(!ActiveColor(dialog->EdCorrRA));
        QVERIFY(!ActiveColor(dialog->EdBacklash));
        QVERIFY(!ActiveColor(dialog->CBCalibSidePier));
    }

    void defaultButtonsSetTheirGroup()
    {
        auto dialog = MakeDialog();
        // The values entered all differ from the defaults, so each button shows what it resets and
        // what it leaves alone.
        dialog->EDMaxDrift.SetValue(20);
        dialog->CbAltAz.SetChecked(true);
        dialog->EdPausePulse.SetValue(900);
        dialog->EDMinDriftX.SetValue(1.0);
        dialog->EDMinDriftY.SetValue(1.0);
        dialog->CBSouth.SetChecked(false);
        dialog->ButDefOptions.Click();
        QCOMPARE(dialog->EDMaxDrift.GetValue(), 6.5);
        QVERIFY(!dialog->CbAltAz.Checked());
        QCOMPARE(dialog->EdPausePulse.GetValue(), 100.0);
        // The options button must not reach into the RA group: 1.0 stays until ButDefRA sets 0.3.
        // In the same way EDMinDriftY keeps 1.0 until ButDefDEC.
        QCOMPARE(dialog->EDMinDriftX.GetValue(), 1.0);
        dialog->ButDefRA.Click();
        QCOMPARE(dialog->EDMinDriftX.GetValue(), 0.3);
        QCOMPARE(dialog->EDMinDriftY.GetValue(), 1.0);
        dialog->ButDefDEC.Click();
        QCOMPARE(dialog->EDMinDriftY.GetValue(), 0.35);
        QVERIFY(dialog->CBSouth.Checked());
    }

    void aSavedFileOpensAgainWithTheBridgeWhichThenReachesTheOptions()
    {
        const std::string path = (folder_.path() + "/night.gud").toStdString();
        {
            // The saving dialog lives only in this block, so the dialog that opens the file later
            // can have the values from nowhere but the file.
            auto dialog = MakeDialog();
            dialog->EdX1.SetValue(7.25);
            dialog->EdAngle1.SetValue(-33.5);
            dialog->CbInvY1.SetChecked(true);
            dialog->EdX2.SetValue(12.5);
            dialog->EdY2.SetValue(0.75);
            dialog->EdAngle2.SetValue(45.0);
            dialog->CbInvY2.SetChecked(true);
            dialog->CBCalibSidePier.SetItemIndex(2);
            dialog->EdBacklash.SetValue(1.3);
            AnswerFile(path);
            dialog->ButSave.Click();
            QVERIFY(std::filesystem::exists(path));
            QCOMPARE(ui_.FileDialogs.size(), size_t{1});
            QVERIFY(ui_.FileDialogs[0].Save);
            QCOMPARE(ui_.FileDialogs[0].Params.Filter, std::string("Autoguide options, *.gud|*.gud"));
            QCOMPARE(ui_.FileDialogs[0].Params.InitialDir, GlobalOptions.ObservatoryDir());
        }
        // Nothing reached the options by saving.
        QCOMPARE(GlobalOptions.Guide.RA1, 4.5);
        auto dialog = MakeDialog();
        // The file is opened while the dialog is shown, because a new showing starts with
        // FileLoaded false.
        vcl::SetModalHook([&](vcl::TForm&) {
            QVERIFY(!dialog->FileLoaded);
            AnswerFile(path);
            dialog->ButOpen.Click();
            QVERIFY(dialog->FileLoaded);
            QCOMPARE(dialog->EdX1.GetValue(), 7.25);
            QCOMPARE(dialog->EdAngle1.GetValue(), -33.5);
            QVERIFY(dialog->CbInvY1.Checked());
            QCOMPARE(dialog->EdX2.GetValue(), 12.5);
            QCOMPARE(dialog->EdY2.GetValue(), 0.75);
            QVERIFY(dialog->CbInvY2.Checked());
            QCOMPARE(dialog->CBCalibSidePier.ItemIndex(), 2);
            QCOMPARE(dialog->EdBacklash.GetValue(), 1.3);
            // Opening alone stores nothing.
            QCOMPARE(GlobalOptions.Guide.RA1, 4.5);
            // FileLoaded is set at this point, so OK also carries the second setup over: 12.5,
            // 0.75 and 45.0 arrive under CalRA(true), CalDE(true) and CalAngle(true).
            dialog->ButOK.Click();
        });
        QCOMPARE(dialog->ShowModal(), vcl::mrOk);
        // OK clears the mark, so one opened file counts for one showing only.
        QVERIFY(!dialog->FileLoaded);
        QCOMPARE(ui_.FileDialogs.back().Params.Filter, std::string("Autoguide options, *.gud|*.gud"));
        QVERIFY(!ui_.FileDialogs.back().Save);
        QCOMPARE(GlobalOptions.Guide.CalRA(false), 7.25);
        QCOMPARE(GlobalOptions.Guide.CalAngle(false), -33.5);
        QCOMPARE(GlobalOptions.Guide.CalRA(true), 12.5);
        QCOMPARE(GlobalOptions.Guide.CalDE(true), 0.75);
        QCOMPARE(GlobalOptions.Guide.CalAngle(true), 45.0);
        QVERIFY(GlobalOptions.Guide.CalInvY(true));
        QCOMPARE(GlobalOptions.Guide.BacklashTime, 1.3);
        // Shown again, the dialog has forgotten the file.
        vcl::SetModalHook([&](vcl::TForm&) {
            QVERIFY(!dialog->FileLoaded);
            dialog->ButCancel.Click();
        });
        QCOMPARE(dialog->ShowModal(), vcl::mrCancel);
        QVERIFY(ui_.Boxes.empty());
    }

    void anOpenedBridgeIsShownByTheTelescopeWindowAfterOk()
    {
        // The manual clock and timers are in place before the telescope window is created, so that
        // it never runs on real time.
        platform::TManualClock clock(100000);
        platform::SetClock(&clock);
        vcl::SetManualTimers(&clock);
        std::unique_ptr<TFormGUITelescope> telescope(vcl::CreateForm<TFormGUITelescope>());
        // The default of the second setup, checked first so that the later 8.5 is known to come
        // from the file.
        QCOMPARE(telescope->EdX2.GetValue(), 4.5);
        const std::string path = (folder_.path() + "/bridge.gud").toStdString();
        {
            auto saving = MakeDialog();
            saving->EdX2.SetValue(8.5);
            saving->CbInvX2.SetChecked(true);
            AnswerFile(path);
            saving->ButSave.Click();
        }
        vcl::SetModalHook([&](vcl::TForm& form) {
            auto& dialog = dynamic_cast<TFormGUIOptGuide&>(form);
            AnswerFile(path);
            dialog.ButOpen.Click();
            dialog.ButOK.Click();
        });
        QVERIFY(ShowGuideOptionsDialog());
        QCOMPARE(GlobalOptions.Guide.CalRA(true), 8.5);
        // The telescope window stayed open all the while, so it must have been refreshed by the OK
        // of the dialog.
        QCOMPARE(telescope->EdX2.GetValue(), 8.5);
        QVERIFY(telescope->CbInvX2.Checked());
        // The window goes first, then the timers, then the clock: clock is a local variable, and
        // nothing may still refer to it when the test ends.
        telescope.reset();
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
    }

    void aFileThatCannotBeReadMarksNothingAsOpened()
    {
        auto dialog = MakeDialog();
        AnswerFile((folder_.path() + "/missing.gud").toStdString());
        // Set before the attempt and different from the default 4.5, so that a failed opening
        // which reset the controls would show.
        dialog->EdX1.SetValue(9.0);
        dialog->ButOpen.Click();
        QVERIFY(!dialog->FileLoaded);
        QCOMPARE(dialog->EdX1.GetValue(), 9.0);
        // A dialog put away opens nothing.
        ui_.FileAnswers.push_back(std::nullopt);
        dialog->ButOpen.Click();
        QVERIFY(!dialog->FileLoaded);
    }

    void aFileThatCannotBeWrittenShowsTheWriteErrorBox()
    {
        // The superuser writes into read-only folders: there a folder takes
        // the file's name.
        const std::string locked = (folder_.path() + "/locked").toStdString();
        std::filesystem::create_directory(locked);
        const std::string path = locked + "/setup.gud";
        // Permissions do not hold back the superuser, so root gets a folder named setup.gud, which
        // no file can be written over. Other users get a good file first, whose contents must
        // survive the failed save.
        const bool root = geteuid() == 0;
        auto dialog = MakeDialog();
        if (root) {
            std::filesystem::create_directory(path);
        } else {
            AnswerFile(path);
            dialog->ButSave.Click();
        }
        const QByteArray before = root ? QByteArray() : ReadAll(path);
        // 0500 takes away the right to write in the folder, while the file in it stays writable.
        // The expected error therefore rests on the save having to create or replace an entry in
        // the folder, not on overwriting the file in place.
        QCOMPARE(chmod(locked.c_str(), 0500), 0);
        dialog->EdX1.SetValue(9.0);
        AnswerFile(path);
        dialog->ButSave.Click();
        // Restored before the checks, since a failing check returns at once and the temporary
        // folder could not be emptied while this one is locked.
        chmod(locked.c_str(), 0700);
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("ERROR"));
        QCOMPARE(ui_.Boxes[0].Text, std::string("Cannot write file to disk"));
        // The old file stays as it was.
        if (root)
            QVERIFY(std::filesystem::is_directory(path));
        else
            QCOMPARE(ReadAll(path), before);
    }

    void aSavedFileHoldsTheTaggedControlsUnderTheFormsIdentifiers()
    {
        const std::string path = (folder_.path() + "/lines.gud").toStdString();
        auto dialog = MakeDialog();
        dialog->EdPausePulse.SetValue(250);
        dialog->EDMinDriftX.SetValue(0.42);
        dialog->CbInvY2.SetChecked(true);
        dialog->CBNorth.SetChecked(false);
        dialog->CBCorrRAMode.SetItemIndex(2);
        AnswerFile(path);
        dialog->ButSave.Click();
        // The control-state store's text file: UTF-8 with a byte-order mark.
        QCOMPARE(ReadAll(path).left(3), QByteArray("\xEF\xBB\xBF"));
        // The file is read back through the store class itself, so the checks below do not depend
        // on a second parser.
        TAutosaver store;
        QVERIFY(store.LoadFromFile(path));
        // One line per option control: 16 edits, 11 check boxes, 2 lists.
        QCOMPARE(store.Lines.size(), size_t{29});
        // The file holds what the controls show: 250 in milliseconds, not the 0.25 of the options.
        // Check boxes are written as "1" or "0", lists as their index.
        QCOMPARE(StoredValue(store, "EDPAUSEPULSE"), std::string("250"));
        QCOMPARE(StoredValue(store, "EDMINDRIFTX"), std::string("0.42"));
        QCOMPARE(StoredValue(store, "CBINVY2"), std::string("1"));
        QCOMPARE(StoredValue(store, "CBNORTH"), std::string("0"));
        QCOMPARE(StoredValue(store, "CBCORRRAMODE"), std::string("2"));
        // Buttons carry no option and leave no line.
        QCOMPARE(StoredValue(store, "BUTOK"), std::string("(none)"));
        QVERIFY(ui_.Boxes.empty());
    }

    void anOpenedFileKeepsWhatItLacksAndLimitsWhatItHolds()
    {
        const std::string path = (folder_.path() + "/odd.gud").toStdString();
        const auto ident = [](const char* control) {
            return TAutosaver::EncodeIdent("FORMGUIOPTGUIDE", control);
        };
        TAutosaver store;
        // Mixes usable lines with ones that must not count: another form's EDX1, which may not
        // reach EdX1, and a line that names no control.
        store.Lines = {TAutosaver::EncodeIdent("FORMOTHER", "EDX1") + "%9",
                       ident("EDY1") + "%70",
                       ident("CBCALIBSIDEPIER") + "%1",
                       ident("CBINVX1") + "%1",
                       "a line of no control",
                       ident("EDMAXPULSE") + "%1500"};
        QVERIFY(store.SaveToFile(path));
        auto dialog = MakeDialog();
        AnswerFile(path);
        dialog->ButOpen.Click();
        // Lines that fit no control do not make the opening fail.
        QVERIFY(dialog->FileLoaded);
        QCOMPARE(dialog->EdX1.GetValue(), 4.5);  // another form's
        // The file holds 70; the edit cuts it to its upper limit of 50.
        QCOMPARE(dialog->EdY1.GetValue(), 50.0); // limited
        QCOMPARE(dialog->EdY1.text(), QStringLiteral("50.00"));
        QCOMPARE(dialog->CBCalibSidePier.ItemIndex(), 1);
        QVERIFY(dialog->CbInvX1.Checked());
        QCOMPARE(dialog->EdMaxPulse.GetValue(), 1500.0);
        QCOMPARE(dialog->EDMaxDrift.GetValue(), 6.5); // not in the file
    }

    void ctrlClickShowsTheBridgeOnlyWithTheDeveloperSwitch()
    {
        auto dialog = MakeDialog();
        // Runs inside the modal showing, because isVisible is false for a child of a window that
        // is not shown.
        vcl::SetModalHook([&](vcl::TForm&) {
            const QPoint free(dialog->width() / 2, dialog->height() - 4);
            // Four clicks: Ctrl without the switch and the switch without Ctrl show nothing, both
            // together show the group, and the same click again hides it.
            QTest::mouseClick(dialog.get(), Qt::LeftButton, Qt::ControlModifier, free);
            QVERIFY(!dialog->GBAO.isVisible());
            GlobalOptions.TestSwitch1 = true;
            QTest::mouseClick(dialog.get(), Qt::LeftButton, Qt::NoModifier, free);
            QVERIFY(!dialog->GBAO.isVisible());
            QTest::mouseClick(dialog.get(), Qt::LeftButton, Qt::ControlModifier, free);
            QVERIFY(dialog->GBAO.isVisible());
            QCOMPARE(dialog->GBAO.x(), dialog->GBOptions.x() - 4);
            QTest::mouseClick(dialog.get(), Qt::LeftButton, Qt::ControlModifier, free);
            QVERIFY(!dialog->GBAO.isVisible());
            dialog->ButCancel.Click();
        });
        dialog->ShowModal();
    }
};

} // namespace

// The .moc include has to follow the class, as it holds the meta-object code for a Q_OBJECT class
// defined in this .cpp.
ORVETICA_GUI_TEST_MAIN(TestFormGUIOptGuide)
#include "tst_FormGUIOptGuide.moc"
