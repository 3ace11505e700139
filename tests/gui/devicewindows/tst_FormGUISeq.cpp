/*
 * Drives the sequencer window through its own controls and checks what it shows, what it saves and
 * what it hands on as a sequence or a script. Every test starts from a newly created form: init
 * first puts the options, the recorder of message boxes and a manual clock in place, and cleanup
 * takes them away after the form is gone. Tests therefore share no form, but they do share the
 * recorder and the clock object.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "devices/TASequence.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/fGUISeq.h"
#include "dialogs/TAsk2f.h"
#include "platform/Clock.h"
#include "script/fScript.h"
#include "tools/TAsk1f.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTextEditor.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>

using namespace ov;

namespace {

// Qt Test calls init before and cleanup after each test slot, all on one object, so a member keeps
// its value from test to test unless init sets it.
class TestFormGUISeq : public QObject
{
    Q_OBJECT

    TFormGUISeq* form_ = nullptr;
    // init installs this recorder without clearing it. Totals checked below, such as Beeps 0 or
    // Boxes 1, count from the start of the run, so a new test that beeps or asks something must
    // not come before them.
    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{100000};

private slots:
    void init()
    {
        ResetGlobalOptions();
        // Three filters give each row's filter list five entries: theDefaults finds "Dark frame"
        // at 0 and "B-Blue" at 4, and AddRow finds "g" at 3. Changing the count shifts these
        // expectations.
        GlobalOptions.FilterWheel.FilterCount = 3;
        GlobalOptions.Sequencer.ShowScript = true;
        // With this starting choice the total time carries no script mark; " + Scr." appears only
        // once a test checks RBScriptExecuteBefore.
        GlobalOptions.Sequencer.ExecuteIndex = 2;
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        form_ = vcl::CreateForm<TFormGUISeq>();
        // Creating the form also registers it behind FormGUISeq(); cleanup checks that deleting it
        // clears that pointer again.
        QVERIFY(FormGUISeq() == form_);
    }
    void cleanup()
    {
        // The hook set by the focus menu test refers to local variables of that test, so it has to
        // go before anything else can show a dialog.
        vcl::SetModalHook(nullptr);
        DestroyScriptWindow();
        ScriptWindowShower() = nullptr;
        // The form goes while the clock and the UI services are still installed, so its destructor
        // can still reach them.
        delete form_;
        form_ = nullptr;
        QVERIFY(FormGUISeq() == nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void theDefaults()
    {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Sequencer"));
        QCOMPARE(form_->CBF[0]->ItemCount(), 5);
        QCOMPARE(form_->CBF[0]->Item(0), QStringLiteral("Dark frame"));
        QCOMPARE(form_->CBF[0]->Item(4), QStringLiteral("B-Blue"));
        QCOMPARE(form_->PGSeq.ActivePageIndex(), TFormGUISeq::kPageSetup);
        // isVisible() is true only when the parents are shown too, so the row checks below need
        // the form on screen.
        form_->Show();
        QVERIFY(form_->CB[4]->isVisible());
        QVERIFY(!form_->CB[5]->isVisible());
        // Row index 4 is the last one shown at first and 5 is already hidden; after this click
        // index 8 shows as well.
        form_->ButMore.Click();
        QVERIFY(form_->CB[8]->isVisible());
        QVERIFY(form_->Model.Extended);
    }

    void editingRowsUpdatesTotalsAndTheCameraWindow()
    {
        int32_t told = -1;
        // Starting from -1 tells a callback that never ran from one that reported 0 frames.
        form_->OnTotals = [&](int32_t frames) { told = frames; };
        form_->Show();
        for (int32_t r = 0; r < 2; ++r) {
            form_->EdN[static_cast<size_t>(r)]->setValue(3);
            form_->EdT[static_cast<size_t>(r)]->SetValue(10);
            form_->CB[static_cast<size_t>(r)]->SetChecked(true);
        }
        // Two rows of 3 frames make 6, and the repeat of 2 makes 12. At 10 seconds each that is
        // 120 seconds, shown as 2'.
        form_->EdRepeat.setValue(2);
        form_->CBRepeat.SetChecked(true);
        QCOMPARE(form_->LabNum.Text(), QStringLiteral("12"));
        QCOMPARE(form_->LabTime.Text(), QStringLiteral("2'"));
        QCOMPARE(told, 12);
        QVERIFY(!form_->IsEmpty());
        // The script's own duration is not part of the sum, so the label only gains a mark while
        // the 2' stays.
        form_->RBScriptExecuteBefore.setChecked(true);
        QCOMPARE(form_->LabTime.Text(), QStringLiteral("2' + Scr."));
        TASequence sequence;
        form_->BuildSequence(sequence);
        // Rows and repeats are unrolled into single steps: 2 x 3 x 2 = 12, the same number as the
        // label.
        QCOMPARE(sequence.StepCount(), 12);
        QCOMPARE(sequence.Script.RunBefore, uint8_t{1});
    }

    void filesSetAndResetTheCaption()
    {
        QTemporaryDir folder;
        const std::string dir = folder.path().toStdString();
        const std::string file = dir + "/night.txt";
        form_->CB[2]->SetChecked(true);
        form_->CBF[2]->SetItemIndex(3);
        QVERIFY(form_->SaveToFile(file));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Sequencer - night.txt"));
        // A changed focus text keeps the file name in the caption, while the changed frame count
        // below drops it.
        form_->EdFoc[2]->SetText("AF");
        QCOMPARE(form_->windowTitle(), QStringLiteral("Sequencer - night.txt"));
        form_->EdN[2]->setValue(4);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Sequencer"));

        // Emptying the rows first makes sure that the ticked row checked after loading comes from
        // the file.
        form_->ClearRows();
        QVERIFY(!form_->CB[2]->Checked());
        QVERIFY(form_->LoadFromFile(file));
        QVERIFY(form_->CB[2]->Checked());
        QCOMPARE(form_->CBF[2]->ItemIndex(), 3);
        // The file was saved before the count went to 4, so loading brings back 1.
        QCOMPARE(form_->EdN[2]->value(), 1);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Sequencer - night.txt"));
        // A missing file fails silently; a file that exists but cannot be used fails with a beep.
        QVERIFY(!form_->LoadFromFile(dir + "/none.txt"));
        QCOMPARE(ui_.Beeps, 0);
        {
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before the load. Binary mode keeps the \r\n as written on every platform. One row
            // alone is refused.
            std::ofstream(dir + "/short.txt", std::ios::binary) << "0 1 1 1 1 0 0 0 -1\r\n";
        }
        QVERIFY(!form_->LoadFromFile(dir + "/short.txt"));
        QCOMPARE(ui_.Beeps, 1);
        // Row 2 is still ticked: a refused file leaves the rows as they were.
        QVERIFY(form_->CB[2]->Checked());
        {
            std::ofstream(dir + "/notes.txt", std::ios::binary) << "shopping\r\nmilk\r\nbread\r\n";
        }
        QVERIFY(!form_->LoadFromFile(dir + "/notes.txt"));
        QCOMPARE(ui_.Beeps, 2);
        QVERIFY(form_->CB[2]->Checked());
    }

    void scriptsAndAddedRows()
    {
        // The first free row is filled. The lower-case "g" selects list entry 3, and the non-empty
        // focus text ticks the row's focus box as well.
        QVERIFY(form_->AddRow("g", 5, 30, 2, "AF 100"));
        QVERIFY(form_->CB[0]->Checked());
        QCOMPARE(form_->CBF[0]->ItemIndex(), 3);
        QVERIFY(form_->CBFoc[0]->Checked());
        QCOMPARE(form_->EdFoc[0]->Text(), QStringLiteral("AF 100"));
        QVERIFY(form_->UsesFilterWheel());
        QVERIFY(!form_->AddRow("q", 5, 30, 2, ""));
        form_->SetRepeat(4);
        QVERIFY(form_->CBRepeat.Checked());
        QCOMPARE(form_->EdRepeat.value(), 4);

        // The question is cancelled: nothing more happens.
        ui_.Answers = {vcl::IDCANCEL};
        form_->CreateScript1Click();
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Sequencer"));
        QCOMPARE(ui_.Boxes[0].Text, std::string("Create similar script?"));
        // A name with a quote goes into the script as it is, with no box.
        form_->CameraFields = [] {
            TSequencerCameraFields fields;
            fields.Names = {"M\"42", "_", "", 1, 5};
            return fields;
        };
        // The script window must be installed before the click that is expected to open it;
        // cleanup destroys it and empties ScriptWindowShower().
        InstallScriptWindow();
        ui_.Answers = {vcl::IDOK};
        form_->CreateScript1Click();
        // Boxes keeps growing, so the second question is at index 1 and the count of 2 proves that
        // no further box came up.
        QCOMPARE(ui_.Boxes.size(), size_t{2});
        QCOMPARE(ui_.Boxes[1].Text, std::string("Create similar script?"));
        QVERIFY(ScriptWindow() != nullptr);
        const QString source = ScriptWindow()->MemoSource->text().replace("\r\n", "\n");
        // A bare quote would end the string literal in the script, so M"42 is split around it:
        // "M", then Chr(34), then "42".
        QVERIFY2(source.startsWith("SeqName = \"M\" + Chr(34) + \"42\"\nSeqDir = \"\""),
                 qPrintable(source.left(80)));
    }

    void theFocusMenuAsksForPositions()
    {
        std::unique_ptr<TAsk1f> ask1(vcl::CreateForm<TAsk1f>(nullptr));
        std::unique_ptr<TAsk2f> ask2(vcl::CreateForm<TAsk2f>(nullptr));
        form_->Show();
        form_->CB[1]->SetChecked(true);
        std::function<void(vcl::TForm&)> act;
        // The hook calls whatever act holds when a dialog opens, so each assignment below decides
        // how the next dialog is answered. act must be set before the first prompt, since calling
        // an empty std::function throws.
        vcl::SetModalHook([&](vcl::TForm& shown) { act(shown); });
        // Picks row 1 as the target of the menu clicks that follow.
        form_->ButFoc0Click(1);
        act = [&](vcl::TForm&) {
            ask1->Ed1.SetValue(2500);
            ask1->ButOK.Click();
        };
        form_->MenuAbsolutePos1Click(&form_->MenuAbsolutePos1);
        QCOMPARE(form_->EdFoc[1]->Text(), QStringLiteral("2500"));
        QVERIFY2(form_->CBFoc[1]->Checked(), "a ticked row gets its focus ticked");
        act = [&](vcl::TForm&) { ask2->ButOk.Click(); };
        // The dialog is accepted unchanged, so the 2500 in the result is the start already
        // standing in the field.
        form_->MenuAbsolutePos1Click(&form_->MenuAutofocusPosExp1);
        QCOMPARE(form_->EdFoc[1]->Text(), QStringLiteral("AF 2500 5"));
        form_->MenuAbsolutePos1Click(&form_->MenuAutofocus1);
        QCOMPARE(form_->EdFoc[1]->Text(), QStringLiteral("AF"));
        // An autofocus code counts as 1000; no prompt when there is a start.
        act = [&](vcl::TForm&) { QFAIL("no prompt expected"); };
        // 99999 is taken as an autofocus code, which gives the start 1000 and the text "AF 1000".
        form_->EdFoc[1]->SetText("99999");
        form_->MenuAbsolutePos1Click(&form_->MenuAutofocusPos1);
        QCOMPARE(form_->EdFoc[1]->Text(), QStringLiteral("AF 1000"));
        act = [&](vcl::TForm&) { ask1->ButCa.Click(); };
        form_->EdFoc[1]->SetText("");
        form_->MenuAbsolutePos1Click(&form_->MenuAbsolutePos1);
        QCOMPARE(form_->EdFoc[1]->Text(), QString());
    }

    void runningShowsProgress()
    {
        form_->Show();
        form_->SetRunning(true);
        QCOMPARE(form_->LabNumCaption.Text(), QStringLiteral("Image"));
        QCOMPARE(form_->LabTimeCaption.Text(), QStringLiteral("Time"));
        QVERIFY(!form_->ButOpenSeq.isEnabled());
        QVERIFY(!form_->CreateScript1.Enabled());
        TASequence sequence;
        form_->ShowProgress("Sequence started", sequence);
        form_->ShowProgress("[Autosave not enabled!]", sequence);
        QStringList lines = form_->MemoLog.Lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("Sequence started  ")));
        // "Sequence started" has 16 characters and two blanks follow, which leaves 8 for the time.
        // The bracketed line gets no time.
        QCOMPARE(lines[0].size(), 26);
        QCOMPARE(lines[1], QStringLiteral("[Autosave not enabled!]"));
        // This text is a command: it empties the log and is not added to it.
        form_->ShowProgress("<reset>", sequence);
        QCOMPARE(form_->MemoLog.Text(), QString());
        form_->SetTimeText("00:10");
        QCOMPARE(form_->LabTime.Text(), QStringLiteral("00:10"));
        form_->SetRunning(false);
        QCOMPARE(form_->LabNumCaption.Text(), QStringLiteral("Total images"));
        QVERIFY(form_->ButOpenSeq.isEnabled());
    }

    // The totals, idle and running, with and without the focuser column, in
    // small and large type: each caption shows its text whole and ends a
    // blank before its value, and the values lie inside the window, clear of
    // every button.
    void theTotalsStandClearOfTheirCaptions()
    {
        form_->Show();
        const std::pair<const vcl::TLabel*, const vcl::TLabel*> totals[] = {
            {&form_->LabNumCaption, &form_->LabNum}, {&form_->LabTimeCaption, &form_->LabTime}};
        const QWidget* buttons[] = {&form_->ButOpenSeq, &form_->ButSaveSeq, &form_->ButPreview,
                                    &form_->ButMenu, &form_->ButMore};
        for (const bool focuser : {true, false}) {
            // The menu item toggles, so it is clicked only when the state differs from the wanted
            // one.
            if (form_->Model.ShowFocuser != focuser) form_->EnableFocuser1.Click();
            for (const int points : {7, 9, 14, 24}) {
                QFont font = form_->font();
                font.setPointSize(points);
                form_->setFont(font);
                for (const bool running : {false, true}) {
                    form_->SetRunning(running);
                    const QString where = QString("focuser %1, %2 pt, %3")
                                              .arg(focuser ? "shown" : "hidden")
                                              .arg(points)
                                              .arg(running ? "running" : "idle");
                    for (const auto& [caption, value] : totals) {
                        const QFontMetrics metrics(caption->font());
                        const int32_t text = metrics.horizontalAdvance(caption->Text());
                        QVERIFY2(caption->width() >= text,
                                 qPrintable(where + ": " + caption->Text() + " cut"));
                        // With a caption at x 10, a text 60 wide and a blank of 4, the value may
                        // start at 74 or later.
                        QVERIFY2(caption->x() + text + metrics.horizontalAdvance(' ') <= value->x(),
                                 qPrintable(where + ": " + caption->Text() + " runs into its value"));
                        QVERIFY2(
                            form_->rect().contains(value->geometry()),
                            qPrintable(where + ": the value of " + caption->Text() + " leaves the window"));
                        for (const QWidget* button : buttons)
                            QVERIFY2(!value->geometry().intersects(button->geometry()),
                                     qPrintable(where + ": a button covers the value of " + caption->Text()));
                    }
                }
                form_->SetRunning(false);
            }
        }
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUISeq)
#include "tst_FormGUISeq.moc"
