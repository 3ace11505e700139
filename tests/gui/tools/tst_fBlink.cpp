/*
 * Runs the modal blink and selection forms without a user. A test opens fake image windows and
 * hands OnShow a body; when a form is shown modally, the hook calls that body, which sends keys,
 * calls form methods and advances the manual clock so that ticks come without waiting. The body
 * has to be set before the form is shown, and the modal result is checked after it returns. What
 * the forms remember between shows and the call log are global, so init clears them.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/FakeFrameFixture.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "core/documents/FakeWindows.h"
#include "platform/Clock.h"
#include "tools/fBlink.h"
#include "tools/fBlink3.h"
#include "tools/fBlinkFull.h"
#include "tools/fSelectMulti.h"
#include "vcl/FormFactory.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <filesystem>
#include <unistd.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace ov;

// The blink windows over fake image windows, in virtual time: how each one
// closes, what its ticks show, a failed save, a palette undone at close and
// a document that goes while the window blinks.
class TestBlink : public QObject
{
    Q_OBJECT

    test::TFakeFrameFixture fixture_;
    // Time stands still until AdvanceTimers moves it, so an interval can be tested to the
    // millisecond.
    platform::TManualClock clock_{1000000};

    TAstroDocument* Open(int32_t w, int32_t h)
    {
        std::unique_ptr<TAstroDocument> document = TAstroDocument::CreateBlank(w, h, false, true);
        // A blank document's pixels are not set: the star matching must see a dark sky.
        document->Image->Main->Fill(0.0f);
        if (!document->CreateView(0, false)) return nullptr;
        fixture_.Frame->Add(document->View);
        return document.release();
    }

    // Needs a document from Open: its view has to be a fake window for the cast to succeed.
    static test::TFakeMainChild& Window(TAstroDocument* document)
    {
        return *dynamic_cast<test::TFakeMainChild*>(document->View);
    }

    // Sets the body for the forms shown from now on, replacing the previous one. It is copied into
    // the hook because the hook outlives this call. A form of another type makes the reference
    // cast throw std::bad_cast.
    template <class F> static void OnShow(std::function<void(F&)> body)
    {
        vcl::SetModalHook([body](vcl::TForm& form) {
            body(dynamic_cast<F&>(form));
            // A failed QCOMPARE returns only from the body and would leave the form open with no
            // result. mrAbort ends it, and it differs from the mrCancel that tests expect when a
            // form closes by itself.
            if (form.ModalResult() == vcl::mrNone && form.isVisible()) form.SetModalResult(vcl::mrAbort);
        });
    }

    // Matches by substring: "FormKeyDown(37)" counts the calls of all windows,
    // "Child1.FormKeyDown(37)" those of one. A log entry counts once.
    static size_t Calls(const std::string& call)
    {
        size_t n = 0;
        for (const std::string& c : test::CallLog())
            n += c.find(call) != std::string::npos;
        return n;
    }

private slots:
    void init()
    {
        fixture_.Init();
        // The timers go over to the manual clock before a test creates a form, and the memory
        // records are emptied so that its first form opens as the first of a run.
        vcl::SetManualTimers(&clock_);
        BlinkMemory() = {};
        Blink3Memory() = {};
        BlinkFullMemory() = {};
        test::CallLog().clear();
    }
    void cleanup()
    {
        fixture_.Cleanup();
        vcl::SetManualTimers(nullptr);
    }

    void twoImageEscClosesAtTheNextTickAlsoWithTheSavePartShown()
    {
        TAstroDocument* a = Open(40, 30);
        TAstroDocument* b = Open(40, 40);
        // The memory is not reset between the two rounds, so the second form opens as a later
        // show.
        for (const bool savePart : {false, true}) {
            std::unique_ptr<TFormBlink> form(vcl::CreateForm<TFormBlink>(a, b, 3, 2));
            // Starts as true so that the test fails if the body never runs.
            bool closedAtOnce = true;
            OnShow<TFormBlink>([&](TFormBlink& f) {
                // The first show of a run: 300 ms whatever the track shows;
                // later shows follow the track.
                QCOMPARE(f.Timer1.Interval(), savePart ? 350u : 300u);
                QCOMPARE(f.TBFreq.value(), 10);
                if (savePart) {
                    f.ButShowSave.SetDown(true);
                    f.ShowSavePart(true);
                }
                QTest::keyClick(&f, Qt::Key_Escape);
                QVERIFY(f.CloseRequested);
                closedAtOnce = !f.isVisible();
                // Esc only sets CloseRequested; the tick one interval later closes the form. The
                // mrCancel below confirms it, as the hook would have given mrAbort.
                vcl::AdvanceTimers(f.Timer1.Interval());
            });
            QCOMPARE(form->ShowModal(), vcl::mrCancel);
            QVERIFY(!closedAtOnce);
            if (!savePart) QCOMPARE(form->windowTitle(), QStringLiteral("dx=3  dy=2"));
        }
        // The position and speed are kept for the next show.
        QVERIFY(BlinkMemory().Left >= 0);
    }

    void twoImageTicksAlternateAndCtrlArrowsMoveB()
    {
        TAstroDocument* a = Open(40, 30);
        TAstroDocument* b = Open(40, 40);
        std::unique_ptr<TFormBlink> form(vcl::CreateForm<TFormBlink>(a, b, 0, 0));
        OnShow<TFormBlink>([&](TFormBlink& f) {
            // The first tick shows A; the next one shows B, whose title carries the offset.
            vcl::AdvanceTimers(300);
            QVERIFY(f.ShowingA);
            QCOMPARE(f.windowTitle(), QStringLiteral("Blink"));
            QTest::keyClick(&f, Qt::Key_Right, Qt::ControlModifier);
            QTest::keyClick(&f, Qt::Key_Up, Qt::ControlModifier);
            QCOMPARE(f.Dx, 1);
            QCOMPARE(f.Dy, 1);
            // Without Ctrl the arrows go to A's window.
            QTest::keyClick(&f, Qt::Key_Left);
            QCOMPARE(f.Dx, 1);
            vcl::AdvanceTimers(300);
            QVERIFY(!f.ShowingA);
            QCOMPARE(f.windowTitle(), QStringLiteral("dx=1  dy=1"));
            // The interval fits 650 - 30 * value: 20 gives 50 ms, 0 gives 650, and the starting
            // value 10 gives the 350 of a later show.
            f.TBFreq.setValue(20);
            QCOMPARE(f.Timer1.Interval(), 50u);
            f.TBFreq.setValue(0);
            QCOMPARE(f.Timer1.Interval(), 650u);
            f.SetModalResult(vcl::mrOk);
        });
        form->ShowModal();
        QVERIFY(Calls("Child1.ShowOtherBitmap") >= 2);
        // 37 is the virtual key code of Left; pressed once without Ctrl, it reaches A's window
        // once.
        QCOMPARE(Calls("Child1.FormKeyDown(37)"), size_t{1});
    }

    void twoImageFailedSaveShowsTheBoxRemovesMarksAndRestoresTheCursor()
    {
        TAstroDocument* a = Open(40, 30);
        TAstroDocument* b = Open(40, 30);
        std::unique_ptr<TFormBlink> form(vcl::CreateForm<TFormBlink>(a, b, 0, 0));
        // Throws in place of writing, so the failure needs no full disk and no file is made.
        form->Writer = [](auto&&...) -> bool { throw std::runtime_error("disk full"); };
        GlobalOptions.Files.SaveMarks = true;
        fixture_.Ui->FileAnswers.push_back(
            vcl::TRecordingUiServices::TFileAnswer{{"/tmp/blink-never-written.gif"}});
        OnShow<TFormBlink>([&](TFormBlink& f) {
            f.ButShowSave.SetDown(true);
            f.ShowSavePart(true);
            f.CBSaveMarks.SetChecked(true);
            // Cleared here so that only the calls from the save onward are counted below.
            test::CallLog().clear();
            f.ButOKSaveClick();
            QVERIFY(!f.SavePartShown());
            f.SetModalResult(vcl::mrOk);
        });
        form->ShowModal();
        QCOMPARE(fixture_.Ui->Boxes.size(), size_t{1});
        QCOMPARE(fixture_.Ui->Boxes[0].Caption, std::string("ERROR"));
        QCOMPARE(fixture_.Ui->Cursors.back(), vcl::TCursorKind::Default);
        // The marks drawn for the save are rendered away on both windows.
        QCOMPARE(Calls("DrawMarks"), size_t{2});
        QVERIFY(GlobalOptions.FileDialogUsed);
    }

    void twoImageNoMatchPausesHalfASecondWithoutSleeping()
    {
        TAstroDocument* a = Open(40, 30);
        TAstroDocument* b = Open(40, 30);
        // One spot each, at opposite sides: no stars to match, and light
        // that moved too far for a shift.
        a->Image->Main->SetPixel(2, 15, 30000.0f);
        // Column 37 here against column 2 in A: the spots lie 35 pixels apart in images 40 wide.
        b->Image->Main->SetPixel(37, 15, 30000.0f);
        // The extremes are taken again because the pixels were set directly.
        a->Image->UpdateMinMax();
        b->Image->UpdateMinMax();
        // The offset starts at 4 and 5, so the zeros below show that a failed match resets it.
        std::unique_ptr<TFormBlink> form(vcl::CreateForm<TFormBlink>(a, b, 4, 5));
        OnShow<TFormBlink>([&](TFormBlink& f) {
            f.StartAutoAlign();
            QCOMPARE(f.windowTitle(), QStringLiteral("No match"));
            QVERIFY(!f.ButAlign.Down());
            QCOMPARE(f.Dx, 0);
            QCOMPARE(f.Dy, 0);
            QVERIFY(!f.Timer1.Enabled());
            // The pause ends exactly at 500 ms: after 499 the timer is still off, one more turns
            // it on.
            vcl::AdvanceTimers(499);
            QVERIFY(!f.Timer1.Enabled());
            vcl::AdvanceTimers(1);
            QVERIFY(f.Timer1.Enabled());
            f.SetModalResult(vcl::mrOk);
        });
        form->ShowModal();
    }

    void twoImageEndsWhenADocumentCloses()
    {
        TAstroDocument* a = Open(40, 30);
        TAstroDocument* b = Open(40, 30);
        std::unique_ptr<TFormBlink> form(vcl::CreateForm<TFormBlink>(a, b, 0, 0));
        OnShow<TFormBlink>([&](TFormBlink& f) {
            Window(b).Close();
            // One interval is enough for the form to end by itself with mrCancel; had it stayed
            // open, the hook would have given mrAbort.
            vcl::AdvanceTimers(f.Timer1.Interval());
        });
        QCOMPARE(form->ShowModal(), vcl::mrCancel);
    }

    void threeImageEscClosesOnRelease()
    {
        TAstroDocument* a = Open(40, 30);
        TAstroDocument* b = Open(40, 30);
        TAstroDocument* c = Open(40, 30);
        std::unique_ptr<TForm3Blink> form(vcl::CreateForm<TForm3Blink>());
        bool openAfterPress = false;
        OnShow<TForm3Blink>([&](TForm3Blink& f) {
            // The title is read at Phase 0, which the form has reached after four ticks.
            for (int k = 0; k < 4; ++k)
                vcl::AdvanceTimers(300);
            QCOMPARE(f.Phase, 0);
            QCOMPARE(f.windowTitle(), QStringLiteral("Blink (3)"));
            // Page Down goes to all three windows, an arrow to the first.
            test::CallLog().clear();
            QTest::keyClick(&f, Qt::Key_PageDown);
            QTest::keyClick(&f, Qt::Key_Left);
            // 34 and 37 are the virtual key codes of Page Down and Left.
            QCOMPARE(Calls("FormKeyDown(34)"), size_t{3});
            QCOMPARE(Calls("FormKeyDown(37)"), size_t{1});
            // Press and release are sent apart, since keyClick would send both and hide which one
            // closes the form.
            QTest::keyPress(&f, Qt::Key_Escape);
            openAfterPress = f.isVisible();
            QTest::keyRelease(&f, Qt::Key_Escape);
        });
        form->Execute(a, b, c);
        QVERIFY(openAfterPress);
        QCOMPARE(form->ModalResult(), vcl::mrCancel);
    }

    void fullScreenClosesOnEscReleaseUnlessTheSavePanelShows()
    {
        TAstroDocument* a = Open(40, 30);
        TAstroDocument* b = Open(40, 30);
        std::unique_ptr<TFormBlinkFull> form(vcl::CreateForm<TFormBlinkFull>());
        OnShow<TFormBlinkFull>([&](TFormBlinkFull& f) {
            QVERIFY(f.Ready);
            QCOMPARE(f.Alignments.size(), size_t{2});
            QVERIFY(f.CloseKeep1.Enabled());
            f.PanelSave.setVisible(true);
            QTest::keyClick(&f, Qt::Key_Escape);
            // With the panel shown, Esc leaves the form open. The Space sent once the panel is
            // hidden closes it, with mrCancel and no alignment to apply.
            QVERIFY(f.isVisible());
            // While the save panel shows the ticks stand still.
            const int32_t tag = f.TimerTag;
            vcl::AdvanceTimers(2000);
            QCOMPARE(f.TimerTag, tag);
            f.PanelSave.setVisible(false);
            QTest::keyClick(&f, Qt::Key_Space);
        });
        form->Execute({a, b}, 20, 15);
        QCOMPARE(form->ModalResult(), vcl::mrCancel);
        QVERIFY(!form->ApplyAlignment());
    }

    void fullScreenFrequencyStepsAndPresets()
    {
        TAstroDocument* a = Open(40, 30);
        TAstroDocument* b = Open(40, 30);
        // 100 ms is preset 0, and a step faster stays there. A step slower gives 125, which is no
        // preset, hence -1; 500 is preset 3.
        GlobalOptions.Image.BlinkTime = 100;
        std::unique_ptr<TFormBlinkFull> form(vcl::CreateForm<TFormBlinkFull>());
        OnShow<TFormBlinkFull>([&](TFormBlinkFull& f) {
            QCOMPARE(f.CheckedFreqItem(), 0);
            f.FreqStep(true);
            QCOMPARE(f.TimerBlink.Interval(), 100u);
            f.FreqStep(false);
            QCOMPARE(f.TimerBlink.Interval(), 125u);
            QCOMPARE(f.CheckedFreqItem(), -1);
            f.SetInterval(500);
            QCOMPARE(f.CheckedFreqItem(), 3);
            f.SetModalResult(vcl::mrOk);
        });
        form->Execute({a, b}, 20, 15);
        // The form is destroyed before the option is read, so that whatever it stores at its end
        // is in place.
        form.reset();
        QCOMPARE(GlobalOptions.Image.BlinkTime, 500);
    }

    void fullScreenPaletteIsUndoneAtCloseAndAlignmentIsKept()
    {
        TAstroDocument* a = Open(40, 30);
        TAstroDocument* b = Open(40, 30);
        std::unique_ptr<TFormBlinkFull> form(vcl::CreateForm<TFormBlinkFull>());
        OnShow<TFormBlinkFull>([&](TFormBlinkFull& f) {
            QTest::keyClick(&f, Qt::Key_F12);
            QCOMPARE(a->PaletteKind(), 1);
            QCOMPARE(b->PaletteKind(), 1);
            QVERIFY(f.PaletteChanged);
            // ManualShift(1, 0) gives a pure shift with TX above 0, which the caller can still
            // read after the form has closed and put the palettes back.
            f.ManualShift(1, 0);
            f.CloseKeepingAlignment();
        });
        form->Execute({a, b}, 20, 15);
        QCOMPARE(a->PaletteKind(), 0);
        QCOMPARE(b->PaletteKind(), 0);
        QVERIFY(form->ApplyAlignment());
        QVERIFY(form->Transform().IsPureShift());
        QVERIFY(form->Transform().TX > 0);
    }

    void fullScreenEndsWhenADocumentCloses()
    {
        TAstroDocument* a = Open(40, 30);
        TAstroDocument* b = Open(40, 30);
        TAstroDocument* c = Open(40, 30);
        std::unique_ptr<TFormBlinkFull> form(vcl::CreateForm<TFormBlinkFull>());
        OnShow<TFormBlinkFull>([&](TFormBlinkFull& f) {
            // Keeping the alignment is offered for two documents but not for these three.
            QVERIFY(!f.CloseKeep1.Enabled());
            Window(c).Close();
            vcl::AdvanceTimers(f.TimerBlink.Interval());
        });
        form->Execute({a, b, c}, 20, 15);
        QCOMPARE(form->ModalResult(), vcl::mrCancel);
    }

    void fullScreenSaveRemembersTheFolderOrShowsTheWriteError()
    {
        TAstroDocument* a = Open(40, 30);
        TAstroDocument* b = Open(40, 30);
        // The process id keeps test runs going on at the same time out of each other's folder.
        const std::string folder =
            (std::filesystem::temp_directory_path() / ("blink-save-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        std::unique_ptr<TFormBlinkFull> form(vcl::CreateForm<TFormBlinkFull>());
        // Used in order: the first path lies in a missing folder, so the write fails, and the
        // second can be written. The callback copies a name out before erase drops it, and the
        // list lasts for two questions.
        std::vector<std::string> answers = {folder + "/no/such/folder/a.gif", folder + "/a.png"};
        std::vector<TAnimationFormat> asked;
        form->AskAnimationFile = [&](TAnimationFormat format, const std::string&) {
            asked.push_back(format);
            std::string file = answers.front();
            answers.erase(answers.begin());
            return file;
        };
        OnShow<TFormBlinkFull>([&](TFormBlinkFull& f) {
            f.PanelSave.setVisible(true);
            f.SaveAnimation();
            QVERIFY(!f.PanelSave.isVisible());
            QCOMPARE(fixture_.Ui->Boxes.size(), size_t{1});
            // A failed save must not store its folder; the successful one below does.
            QVERIFY(BlinkFullMemory().LastAnimationFolder.empty());
            f.RBPng.setChecked(true);
            f.SaveAnimation();
            QCOMPARE(fixture_.Ui->Boxes.size(), size_t{1});
            QCOMPARE(BlinkFullMemory().LastAnimationFolder, folder);
            QVERIFY(std::filesystem::exists(folder + "/a.png"));
            f.SetModalResult(vcl::mrOk);
        });
        form->Execute({a, b}, 20, 15);
        QCOMPARE(asked.size(), size_t{2});
        QCOMPARE(asked[1], TAnimationFormat::Png);
        form.reset();
        QCOMPARE(BlinkFullMemory().LastAnimationFormat, 1);
        std::filesystem::remove_all(folder);
    }

    void fullScreenCancelledSaveLeavesTheFramesAsTheyWere()
    {
        TAstroDocument* a = Open(40, 30);
        TAstroDocument* b = Open(40, 30);
        // Sky coordinates and a selection are set before the form is made, so that both marks and
        // rectangle can be ticked for the save.
        a->Image->HasWcs = true;
        a->SelectionKind = 1;
        a->SelRect = TSelRect{2, 20, 3, 15};
        b->SelRect = TSelRect{1, 5, 1, 5};
        std::unique_ptr<TFormBlinkFull> form(vcl::CreateForm<TFormBlinkFull>());
        int32_t asked = 0;
        form->AskAnimationFile = [&](TAnimationFormat, const std::string&) {
            // Counted, so that a save stopped before the question would show as 0.
            ++asked;
            return std::string();
        };
        OnShow<TFormBlinkFull>([&](TFormBlinkFull& f) {
            QVERIFY(f.CBSaveMarks.isEnabled());
            QVERIFY(f.CBSaveRectangle.isEnabled());
            f.CBSaveMarks.SetChecked(true);
            f.CBSaveRectangle.SetChecked(true);
            f.PanelSave.setVisible(true);
            f.SaveAnimation();
            QVERIFY(!f.PanelSave.isVisible());
            f.SetModalResult(vcl::mrOk);
        });
        form->Execute({a, b}, 20, 15);
        QCOMPARE(asked, 1);
        QVERIFY(fixture_.Ui->Boxes.empty());
        QVERIFY(!a->CropMarks);
        QVERIFY(!b->CropMarks);
        // The rectangle must still be b's own: with a's values, whose upper ends are 20 and 15, X2
        // would not be 5.
        QCOMPARE(b->SelRect.X2, 5);
        QVERIFY(BlinkFullMemory().LastAnimationFolder.empty());
    }

    void selectionKeepsThePreviousChoiceWhileItsDocumentsAreOpen()
    {
        InstallBlinkImageSelection();
        TAstroDocument* a = Open(40, 30);
        Open(40, 30);
        TAstroDocument* c = Open(40, 30);
        static_cast<void>(a);
        // Starts as true, the opposite of what the first show must find.
        bool previousShown = true;
        OnShow<TFormMultiSelect>([&](TFormMultiSelect& f) {
            previousShown = f.ButPrevious.isVisible();
            // One image is chosen at the start, too few for Ok, and the label then leaves out the
            // count.
            QCOMPARE(f.Lists.Selection.size(), size_t{1});
            QVERIFY(!f.ButOk.isEnabled());
            QCOMPARE(f.LabSelected.text(), QStringLiteral("Selected"));
            f.ButAllClick();
            QCOMPARE(f.LabSelected.text(), QStringLiteral("Selected: 3"));
            QVERIFY(f.ButOk.isEnabled());
            f.SetModalResult(vcl::mrOk);
        });
        QCOMPARE(SelectBlinkImages().size(), size_t{3});
        QVERIFY(!previousShown);
        // This body stays in place for the third call below, so it runs twice: the button shows
        // while the three chosen documents are open and is hidden after one has gone.
        OnShow<TFormMultiSelect>([&](TFormMultiSelect& f) {
            previousShown = f.ButPrevious.isVisible();
            f.SetModalResult(vcl::mrCancel);
        });
        QVERIFY(SelectBlinkImages().empty());
        QVERIFY(previousShown);
        test::TFakeMainChild& closed = Window(c);
        closed.Close();
        // The window is closed and also taken out of the frame, so the earlier choice now includes
        // a document that is no longer open.
        fixture_.Frame->Remove(&closed);
        SelectBlinkImages();
        QVERIFY(!previousShown);
        // The selector is global and would otherwise stay set for later tests.
        SetBlinkImagesSelector(nullptr);
    }
};

ORVETICA_GUI_TEST_MAIN(TestBlink)
#include "tst_fBlink.moc"
