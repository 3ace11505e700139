/*
 * Drives the target list window through its real widgets and checks the target list, the global
 * options and the runner behind it. Before each test, init() installs recorded user interface
 * services and a hand-driven clock, then builds the main window, from which the telescope window
 * is fetched. A test usually fills the telescope engine's list, opens the window with the
 * telescope's button, queues dialog answers, clicks, and compares the list with the recorded
 * boxes, dialogs and beeps. cleanup() removes the windows before the services they were built on,
 * so a new test must leave both orders alone.
 */
#include "gui/support/GuiTestMain.h"

#include "app/HelpTopics.h"
#include "base/options/TOVOptions.h"
#include "devices/TATargetList.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUITargets.h"
#include "devicewindows/fGUITelescope.h"
#include "platform/Clock.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

using namespace ov;

namespace {

// The centre window as the target window reads it.
class TFakeCenterWindow : public IFormGUICenter
{
public:
    // The empty overrides just make the class concrete. The test works through the inherited
    // RunSucceeded, which is what the target window reads.
    void ResetStop() override {}
    void CopyBinnings(const std::vector<std::string>&) override {}
    void StartAuto() override {}
    void StartManual() override {}
};

// Counts the clipboard reads: a large clipboard must not be read for every
// menu decision.
class TCountingUiServices : public vcl::TRecordingUiServices
{
public:
    // Counts, then hands over to the recording base, so the text still comes from what the test
    // put into Clipboard.
    std::string ClipboardText() override
    {
        ++ClipboardReads;
        return TRecordingUiServices::ClipboardText();
    }
    // init() does not reset this counter, so a test must set it to 0 itself before the steps it
    // measures.
    int32_t ClipboardReads = 0;
};

// One object serves all the tests, so members outlive a single test. The window pointers are valid
// only between init() and cleanup(), while ui_ and clock_ stay and keep their state unless init()
// clears it.
class TestFormGUITargets : public QObject
{
    Q_OBJECT

    TFormGUIMain* camera_ = nullptr;
    // Borrowed: cleanup() deletes camera_ and merely drops this pointer.
    TFormGUITelescope* telescope_ = nullptr;
    TCountingUiServices ui_;
    // Starts at 1000 and is not set back between tests. Rely on differences made with AdvanceMs(),
    // not on absolute times.
    platform::TManualClock clock_{1000};

    // The list belongs to the telescope window's engine, and the target window shows the same one.
    // Changes made here before opening are therefore what the window displays.
    TATargetList& Targets() { return telescope_->Engine().TargetList; }

    // Takes the user's way in, through the telescope window's button. Calling it again returns the
    // window that is already open.
    TFormGUITargets* OpenFromTelescope()
    {
        telescope_->Show();
        telescope_->ButGotoSeq.Click();
        return FormGUITargetsWindow();
    }

    // Three targets across the sky, shown in a window of usable size.
    TFormGUITargets* OpenWithThree()
    {
        // The right ascensions 20.9, 0.71 and 5.59 are out of order on purpose of the sort tests:
        // sorting from 0 h or from 12 h gives different results.
        Targets().AddTarget("NGC 7000", "", 20.9, 44.3, false);
        Targets().AddTarget("M 31", "", 0.71, 41.3, false);
        Targets().AddTarget("M 42", "", 5.59, -5.4, false);
        TFormGUITargets* form = OpenFromTelescope();
        form->resize(600, 420);
        return form;
    }

    // Reads the engine's list in order, not the rows on screen, so a comparison checks the data
    // behind the window.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Targets().Count(); ++i)
            names.push_back(Targets().GetItem(i)->Name);
        return names;
    }

    // Gives one entry per target, with an empty string where no sequence is assigned.
    std::vector<std::string> Sequences()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Targets().Count(); ++i)
            names.push_back(Targets().GetItem(i)->SequenceName);
        return names;
    }

    // Returns a point in viewport coordinates at the middle height of the row, which must exist.
    // The default x of 200 lies right of the narrow first column, so a click there does not toggle
    // the done flag.
    static QPoint RowPoint(TFormGUITargets& form, int32_t row, int32_t x = 200)
    {
        return {x, form.LBTargets.visualItemRect(form.LBTargets.item(row)).center().y()};
    }

    // Delivers one event synchronously with full control over the buttons. For a move, button is
    // NoButton and held names the pressed one; for a release, button is the one let go and held no
    // longer contains it.
    static void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                          Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Closes a menu the window popped up; false when none is up.
    static bool CloseShownMenu()
    {
        // qobject_cast gives null both for no popup and for a popup that is not a menu, so one
        // check covers the two cases.
        QWidget* popup = QApplication::activePopupWidget();
        if (!qobject_cast<QMenu*>(popup)) return false;
        popup->close();
        return true;
    }

    // Returns the flags in argument order, so a whole menu is compared at once. It does not
    // refresh them: pop the menu up first if the selection or clipboard has changed.
    static std::vector<bool> Enabled(std::initializer_list<vcl::TMenuItem*> items)
    {
        std::vector<bool> states;
        for (vcl::TMenuItem* item : items)
            states.push_back(item->Enabled());
        return states;
    }

private slots:
    // Qt Test calls this before each test function. The services, clock and timers go in before
    // the windows are created, so that the windows never start on the real ones.
    void init()
    {
        ResetGlobalOptions();
        // ui_ is shared by all tests, and they check exact sizes and index 0. A box or an unused
        // file answer left by an earlier test would shift those results.
        ui_.Boxes.clear();
        ui_.FileDialogs.clear();
        ui_.FileAnswers.clear();
        ui_.OpenedUrls.clear();
        ui_.Clipboard.clear();
        ui_.Beeps = 0;
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        // These must follow ResetGlobalOptions(), which would undo them, and precede the windows
        // that read the options.
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        GlobalOptions.Telescope.ShowSimulator = false;
        // The install call has to come first, because cleanup() leaves the maker null and the next
        // line calls it.
        InstallFormGUIMain();
        FormGUIMainMaker()();
        // The accessors return interfaces, while the tests need the concrete windows with their
        // widgets. A failed cast ends init() at the check, before the pointer is used.
        camera_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera_ != nullptr);
        camera_->Show();
        telescope_ = dynamic_cast<TFormGUITelescope*>(FormGUITelescope());
        QVERIFY(telescope_ != nullptr);
    }
    void cleanup()
    {
        // A test that failed halfway can leave a menu open. Closing goes on until no menu is
        // active, so none reaches the next test.
        while (CloseShownMenu()) {
        }
        // The fake centre window is a local variable of its test. If a check there returns early,
        // the registered pointer would outlive it, so it is cleared here as well.
        SetFormGUICenter(nullptr);
        // The target window goes before the main window. If a test never opened it, deleting a
        // null pointer does nothing.
        delete FormGUITargetsWindow();
        delete camera_;
        camera_ = nullptr;
        telescope_ = nullptr;
        FormGUIMainMaker() = nullptr;
        // Timers, clock and services are withdrawn only now, after the windows that may still use
        // them during destruction are gone.
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    // With one target listed but no device connected, Start must name both missing devices in a
    // single box and leave the window as it was.
    void theTelescopeWindowOpensTheListAndStartRefusesWithoutDevices()
    {
        Targets().AddTarget("M 31", "", 0.712, 41.27, false);
        TFormGUITargets* form = OpenFromTelescope();
        QVERIFY(form != nullptr);
        QCOMPARE(form->windowTitle(), QStringLiteral("Target list"));
        QVERIFY(form->isVisible());
        // FormGUITargets() returns the interface pointer, so the form is converted to it before
        // the two are compared.
        QCOMPARE(FormGUITargets(), static_cast<IFormGUITargets*>(form));
        QCOMPARE(form->LBTargets.ItemCount(), 1);
        QVERIFY(form->ButStart.isEnabled());
        QVERIFY(!form->ButStopAsk.isEnabled());
        QVERIFY(!form->ButPause.isEnabled());
        QVERIFY(form->PanelStop.isHidden());

        form->ButStart.Click();
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Target list"));
        QVERIFY(ui_.Boxes[0].Text.find("Camera not connected.\r") != std::string::npos);
        QVERIFY(ui_.Boxes[0].Text.find("Telescope not connected.\r") != std::string::npos);
        // A refused start must not leave anything half begun: the runner is idle, the timer is
        // off, and Start can be pressed again.
        QVERIFY(!form->Runner().Running());
        QVERIFY(!form->TimerTargets.Enabled());
        QVERIFY(form->ButStart.isEnabled());

        // A second press of the telescope's control raises the same window.
        QCOMPARE(OpenFromTelescope(), form);
    }

    void anEmptyListIsReportedInTheBox()
    {
        TFormGUITargets* form = OpenFromTelescope();
        form->ButStart.Click();
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Target list"));
        QVERIFY2(ui_.Boxes[0].Text.find("Target list is empty.\r") != std::string::npos,
                 ui_.Boxes[0].Text.c_str());
        // With no targets there is no sequence to complain about, so that message must not appear
        // beside the one about the list.
        QVERIFY(ui_.Boxes[0].Text.find("sequence is empty") == std::string::npos);
    }

    // The three targets share one position, as only their rows matter here. Without a current
    // target a click toggles the flag; with row 1 current, rows 0 and 1 are locked and row 2 still
    // toggles.
    void aClickInTheFirstColumnTogglesDoneBelowTheCurrentTargetOnly()
    {
        for (const char* name : {"NGC 7000", "NGC 6960", "M 27"})
            Targets().AddTarget(name, "", 20.9, 44.3, false);
        TFormGUITargets* form = OpenFromTelescope();
        form->resize(600, 420);
        QWidget* viewport = form->LBTargets.viewport();
        // Selects the row before clicking, and sends the click to the viewport, which is the
        // widget of an item view that receives mouse events.
        auto clickAt = [&](int32_t row, int32_t x) {
            const QRect rect = form->LBTargets.visualItemRect(form->LBTargets.item(row));
            form->LBTargets.SetItemIndex(row);
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(x, rect.center().y()));
        };
        const int32_t width = viewport->width();
        // Multiplies before dividing, as 3 / 100 alone would be 0 in integers. A viewport 590 wide
        // gives x = 17, inside the first column, against 295 for the click in the middle and 1 for
        // the one at the edge.
        const int32_t inFirst = width * 3 / 100;

        clickAt(1, inFirst);
        QVERIFY(Targets().GetItem(1)->IsDone());
        clickAt(1, inFirst);
        QVERIFY(!Targets().GetItem(1)->IsDone());
        // Outside the first column and at the very edge nothing changes.
        clickAt(1, width / 2);
        QVERIFY(!Targets().GetItem(1)->IsDone());
        clickAt(1, 1);
        QVERIFY(!Targets().GetItem(1)->IsDone());

        // From here row 1 counts as being processed, which locks it and the row above it.
        Targets().SetCurrent(Targets().GetItem(1));
        clickAt(0, inFirst);
        QVERIFY(!Targets().GetItem(0)->IsDone());
        clickAt(1, inFirst);
        QVERIFY(!Targets().GetItem(1)->IsDone());
        clickAt(2, inFirst);
        QVERIFY(Targets().GetItem(2)->IsDone());
        Targets().SetCurrent(nullptr);
    }

    void theOptionsPageLoadsAndSavesTheSequencerOptions()
    {
        // The options are filled before the window opens, because it loads its page at that
        // moment.
        TSequencerOptions& o = GlobalOptions.Sequencer;
        o.TargetAutoCenter = true;
        o.TargetAutoguideIndex = 2;
        o.TargetSkipAltitude = 25;
        o.TargetSkipBelow = false;
        o.GuidePHDPixel = 1.5;
        TFormGUITargets* form = OpenFromTelescope();
        QVERIFY(form->CBAutoCenter.Checked());
        QCOMPARE(form->CBAutoguide.ItemIndex(), 2);
        // The altitude is loaded although skipping is off; the option only disables the field and
        // does not blank it.
        QCOMPARE(form->EdAltitude.GetIntValue(), 25);
        QVERIFY(!form->EdAltitude.isEnabled());
        QVERIFY(!form->CBQueueAscending.isEnabled());
        QVERIFY(form->CBGuideSkipOnFail.isEnabled());
        QVERIFY(!form->EdGuidePHDPixel.isHidden());
        // The runner works on its own copy of the settings, so loading has to fill that copy as
        // well as the controls.
        QCOMPARE(form->Runner().Settings.AutoguideIndex, 2);
        QCOMPARE(form->Runner().Settings.GuidePHDPixel, 1.5);

        // As the user's pick in the list: the index, then its change handler.
        form->CBAutoguide.SetItemIndex(0);
        form->CBAutoguideChange();
        QVERIFY(form->EdGuidePHDPixel.isHidden());
        QVERIFY(form->LabGuidePHD.isHidden());
        QVERIFY(!form->CBGuideSkipOnFail.isEnabled());
        QTest::mouseClick(&form->CBSkipBelow, Qt::LeftButton);
        QVERIFY(form->EdAltitude.isEnabled());
        QVERIFY(form->CBQueueAscending.isEnabled());
        form->EdAltitude.SetValue(35);
        // Storing happens when the page changes. Going to the options page first guarantees a real
        // change, since selecting the page already shown signals nothing.
        form->PageTargets.setCurrentWidget(&form->TSOptions);
        form->PageTargets.setCurrentWidget(&form->TSMain);
        QCOMPARE(o.TargetAutoguideIndex, 0);
        QVERIFY(o.TargetSkipBelow);
        QCOMPARE(o.TargetSkipAltitude, 35);
        // Storing writes both the global options and the runner's copy; 35 must arrive in each.
        QCOMPARE(form->Runner().Settings.SkipAltitude, 35);
        QVERIFY(form->Runner().Settings.SkipBelow);

        // Leaving the window stores the page as well.
        form->EdAltitude.SetValue(40);
        // Editing alone stores nothing: the option keeps 35 until the window is left.
        QCOMPARE(o.TargetSkipAltitude, 35);
        QEvent deactivated(QEvent::ActivationChange);
        // The event is sent by hand, so the result does not depend on whether the window system
        // really moves the activation.
        QApplication::sendEvent(form, &deactivated);
        QCOMPARE(o.TargetSkipAltitude, 40);
    }

    void theStopPanelAsksFirstAndStopAllLogsStopped()
    {
        TFormGUITargets* form = OpenFromTelescope();
        // Calls the handler directly because ButStopAsk is disabled while nothing runs, and a
        // click on it would have no effect.
        form->ButStopAskClick();
        QVERIFY(!form->PanelStop.isHidden());
        form->ButStopCancel.Click();
        QVERIFY(form->PanelStop.isHidden());
        form->ButStopAskClick();
        form->ButStopOK.Click();
        QVERIFY(form->PanelStop.isHidden());
        QCOMPARE(form->STLog.Text(), QStringLiteral("Stopped"));
        // Compares just the end of the log, where two spaces come before the message; the status
        // line holds the bare text.
        QVERIFY(form->MemoLog.toPlainText().endsWith("  Stopped"));
        QVERIFY(form->ButStart.isEnabled());
        QVERIFY(!form->ButStopAsk.isEnabled());
    }

    void theListMenuOffersWhatTheSelectionAndClipboardAllow()
    {
        TFormGUITargets* form = OpenWithThree();
        // Popping the menu up refreshes its items. The flags come in the order change, reset,
        // delete, delete all, paste, sort, so index 4 is paste.
        auto listItems = [form] {
            form->PMList.DoPopup();
            return Enabled({&form->ChangeSequence1, &form->ResetSequence1, &form->Delete1, &form->DeleteAll1,
                            &form->PasteTarget1, &form->SortTargets1});
        };
        form->LBTargets.SetItemIndex(-1);
        // With no selection and an empty clipboard, only the commands for the whole list remain:
        // delete all and sort.
        QCOMPARE(listItems(), (std::vector<bool>{false, false, false, true, false, true}));
        QVERIFY(form->Help1.Enabled());
        form->LBTargets.SetItemIndex(1);
        ui_.Clipboard = Targets().GetItem(0)->ListLine();
        // ListLine() writes a target in the form that the paste rule recognises, so together with
        // a selected row everything is on offer.
        QCOMPARE(listItems(), (std::vector<bool>{true, true, true, true, true, true}));
        // Both windows offer pasting by the same rule, down to the shortest text.
        ui_.Clipboard = "\"a\"-";
        telescope_->PMListPopup();
        QVERIFY(telescope_->MenuPaste1.Enabled());
        QCOMPARE(listItems()[4], true);
        // The current target cannot go, nor the list while it has one.
        Targets().SetCurrent(Targets().GetItem(1));
        ui_.Clipboard = "no target here";
        // Row 1 is both selected and current. Its sequence may still be changed, but both delete
        // commands are off, and the click on Delete below must leave all 3 targets.
        QCOMPARE(listItems(), (std::vector<bool>{true, true, false, false, false, true}));
        form->Delete1.Click();
        QCOMPARE(Targets().Count(), 3);
        Targets().SetCurrent(nullptr);

        // A right click selects the row under the pointer and pops the menu up there.
        QTest::mouseClick(form->LBTargets.viewport(), Qt::RightButton, {}, RowPoint(*form, 2));
        QCOMPARE(form->LBTargets.ItemIndex(), 2);
        QVERIFY(CloseShownMenu());
        // The current target was cleared above, so the popup opened by the right click has enabled
        // Delete again.
        QVERIFY(form->Delete1.Enabled());
    }

    void theListMenuCommandsChangeTheList()
    {
        TFormGUITargets* form = OpenWithThree();
        GlobalOptions.Files.UserFilesDir = "/users/night";
        form->LBTargets.SetItemIndex(1);

        // "Change sequence": the sequence file dialog; the file's bare name.
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{"/elsewhere/Deep sky.txt"}});
        form->ChangeSequence1.Click();
        QCOMPARE(ui_.FileDialogs.size(), size_t{1});
        // Refers into the recording, so it is read before the next dialog adds an entry.
        const vcl::TFileDialogParams& asked = ui_.FileDialogs[0].Params;
        QVERIFY(!ui_.FileDialogs[0].Save);
        QCOMPARE(asked.Filter, std::string("Sequence files, *.txt|*.txt|All files, *.*|*.*"));
        QCOMPARE(asked.DefaultExt, std::string("txt"));
        QCOMPARE(asked.InitialDir, GlobalOptions.SequenceDir());
        // The folder and the extension are dropped: "/elsewhere/Deep sky.txt" becomes "Deep sky",
        // and just the selected row 1 receives it.
        QCOMPARE(Sequences(), (std::vector<std::string>{"", "Deep sky", ""}));
        QCOMPARE(Targets().CurrentSequence, std::string("Deep sky"));
        // A cancelled dialog changes nothing.
        form->LBTargets.SetItemIndex(2);
        // No answer is queued this time, which the recording services treat as a cancelled dialog.
        form->ChangeSequence1.Click();
        QCOMPARE(Sequences(), (std::vector<std::string>{"", "Deep sky", ""}));
        form->LBTargets.SetItemIndex(1);
        form->ResetSequence1.Click();
        // The parentheses make a vector of three empty strings, one for each target.
        QCOMPARE(Sequences(), (std::vector<std::string>(3)));
        QCOMPARE(Targets().CurrentSequence, std::string());

        // "Delete" takes the selected row and leaves the next one selected.
        form->Delete1.Click();
        // Row 1 of three goes, so "M 42" moves up from index 2 to 1 and the selection stays at 1.
        QCOMPARE(Names(), (std::vector<std::string>{"NGC 7000", "M 42"}));
        QCOMPARE(form->LBTargets.ItemCount(), 2);
        QCOMPARE(form->LBTargets.ItemIndex(), 1);

        // "Paste target" adds the clipboard's lines; a bad line beeps.
        TATargetItem pasted;
        pasted.Name = "M 1";
        pasted.RA = 5.575;
        pasted.Dec = 22.0;
        // The trailing line break must not count as a second, empty line: one target is added and
        // nothing beeps.
        ui_.Clipboard = pasted.ListLine() + "\r\n";
        form->PasteTarget1.Click();
        QCOMPARE(Names(), (std::vector<std::string>{"NGC 7000", "M 42", "M 1"}));
        QCOMPARE(form->LBTargets.ItemCount(), 3);
        ui_.Clipboard = "\"M 2\" nowhere +";
        form->PasteTarget1.Click();
        QCOMPARE(ui_.Beeps, 1);
        QCOMPARE(Targets().Count(), 3);

        // "Sort targets" orders them by right ascension.
        form->SortTargets1.Click();
        // The hour strips in turn, the odd 5 h strip from north to south.
        QCOMPARE(Names(), (std::vector<std::string>{"M 1", "M 42", "NGC 7000"}));

        // The done flags follow the first column; "Delete all" empties the list.
        form->LBTargets.SetItemIndex(2);
        QTest::mouseClick(form->LBTargets.viewport(), Qt::LeftButton, {},
                          RowPoint(*form, 2, form->LBTargets.viewport()->width() * 3 / 100));
        QVERIFY(Targets().GetItem(2)->IsDone());
        form->DeleteAll1.Click();
        QCOMPARE(Targets().Count(), 0);
        QCOMPARE(form->LBTargets.ItemCount(), 0);
        // The telescope window shows the same list in a box of its own, which must be emptied too.
        QCOMPARE(telescope_->LBTargets.ItemCount(), 0);

        // Help names its page, here missing.
        form->Help1.Click();
        // This is the first box of the whole test, which also shows that the bad paste above was
        // answered by a beep alone.
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QVERIFY2(ui_.Boxes[0].Text.find(HelpContextAddress(1113)) != std::string::npos,
                 ui_.Boxes[0].Text.c_str());
    }

    void theMainMenuOpensUnderItsButtonAndSetsEverySequence()
    {
        TFormGUITargets* form = OpenWithThree();
        form->show();
        form->LBTargets.SetItemIndex(-1);
        form->ButMenu.Click();
        QVERIFY(CloseShownMenu());
        // Without a selection, the two commands that need a source row are off, and those for the
        // whole list stay on.
        QCOMPARE(
            Enabled({&form->ChangeSequence2, &form->CopySequence1, &form->ResetAllSequences1,
                     &form->OpenList1, &form->AppendList1, &form->SaveList1, &form->SortList1, &form->Help2}),
            (std::vector<bool>{false, false, true, true, true, true, true, true}));
        // The press that closed the menu does not open it again.
        form->ButMenu.Click();
        QVERIFY(!CloseShownMenu());
        // The window ignores the press that follows a closing menu by this clock, so the test
        // moves time on instead of waiting. After 401 ms the button opens the menu again.
        clock_.AdvanceMs(401);
        form->LBTargets.SetItemIndex(0);
        form->ButMenu.Click();
        QVERIFY(CloseShownMenu());
        QVERIFY(form->ChangeSequence2.Enabled());
        QVERIFY(form->CopySequence1.Enabled());

        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{"/seq/LRGB.txt"}});
        form->ChangeSequence2.Click();
        QCOMPARE(Sequences(), (std::vector<std::string>{"LRGB", "", ""}));
        form->CopySequence1.Click();
        // The selected row 0 is the source, and its sequence goes to all the rows.
        QCOMPARE(Sequences(), (std::vector<std::string>{"LRGB", "LRGB", "LRGB"}));
        form->ResetAllSequences1.Click();
        QCOMPARE(Sequences(), (std::vector<std::string>(3)));
        QCOMPARE(Targets().CurrentSequence, std::string());
        // The strips of a list that wraps through 0 h start at 12 h.
        Targets().MoveToTop(2);
        form->SortList1.Click();
        // Counted from 12 h, 20.9 h is 8.9 h on, 0.71 h is 12.71 h and 5.59 h is 17.59 h. This
        // equals the opening order, so the move to the top beforehand is what makes the sort
        // visible.
        QCOMPARE(Names(), (std::vector<std::string>{"NGC 7000", "M 31", "M 42"}));
    }

    void onlyThePasteItemsReadTheClipboard()
    {
        TFormGUITargets* form = OpenWithThree();
        form->show();
        form->LBTargets.SetItemIndex(0);
        ui_.Clipboard = Targets().GetItem(0)->ListLine();
        // Set to 0 after the preparation, so the count covers the menu and the commands below and
        // nothing else.
        ui_.ClipboardReads = 0;
        form->ButMenu.Click();
        QVERIFY(CloseShownMenu());
        form->ResetSequence1.Click();
        form->CopySequence1.Click();
        form->ResetAllSequences1.Click();
        form->SortTargets1.Click();
        form->LBTargets.SetItemIndex(2);
        form->Delete1.Click();
        // Shows that the commands really ran, so the count of 0 that follows means something.
        QCOMPARE(Targets().Count(), 2);
        QCOMPARE(ui_.ClipboardReads, 0);
        // This menu contains the paste item, whose state depends on the clipboard text, so here a
        // read is expected.
        form->PMList.DoPopup();
        QVERIFY(form->PasteTarget1.Enabled());
        QVERIFY(ui_.ClipboardReads > 0);
        ui_.ClipboardReads = 0;
        // Pasting reads the text again rather than relying on what the popup saw. The number of
        // reads is left open; it must just not be 0.
        form->PasteTarget1.Click();
        QCOMPARE(Targets().Count(), 3);
        QVERIFY(ui_.ClipboardReads > 0);
    }

    void aTargetListSavedIsOpenedAndAppendedAgain()
    {
        TFormGUITargets* form = OpenWithThree();
        // A sequence name and a done flag are set on different targets, to show that the file
        // carries both and keeps them in their rows.
        Targets().GetItem(1)->SequenceName = "Deep";
        Targets().GetItem(2)->SetDone(true);
        QTemporaryDir folder;
        const std::string file = folder.path().toStdString() + "/night.txt";
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}});
        form->SaveList1.Click();
        QCOMPARE(ui_.FileDialogs.size(), size_t{1});
        QVERIFY(ui_.FileDialogs[0].Save);
        QCOMPARE(ui_.FileDialogs[0].Params.DefaultExt, std::string("txt"));
        QVERIFY(ui_.Boxes.empty());

        // The list is emptied first, so whatever appears after opening can only come from the
        // file.
        form->DeleteAll1.Click();
        QCOMPARE(Targets().Count(), 0);
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}});
        form->OpenList1.Click();
        QCOMPARE(Names(), (std::vector<std::string>{"NGC 7000", "M 31", "M 42"}));
        QCOMPARE(Sequences(), (std::vector<std::string>{"", "Deep", ""}));
        QVERIFY(Targets().GetItem(2)->IsDone());
        // QCOMPARE compares doubles with a small relative tolerance, so the text form need not
        // give back the identical bits. The minus sign has to survive, though.
        QCOMPARE(Targets().GetItem(2)->Dec, -5.4);
        QCOMPARE(form->LBTargets.ItemCount(), 3);
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}});
        form->AppendList1.Click();
        QCOMPARE(Targets().Count(), 6);
        // Appending puts the file's three targets at indexes 3 to 5, so index 4 is its second one.
        QCOMPARE(Targets().GetItem(4)->Name, std::string("M 31"));
        // The open button replaces the list.
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}});
        form->ButGotoOpen.Click();
        // The list shrinks from 6 to 3, which tells replacing apart from appending.
        QCOMPARE(Targets().Count(), 3);
        QCOMPARE(
            ui_.FileDialogs.back().Params.Filter,
            std::string("Text files, *.txt|*.txt|Comma separated values, *.csv|*.csv|All files, *.*|*.*"));
        QCOMPARE(ui_.Beeps, 0);
    }

    void aHostileTargetListOpenedByTheOpenButtonNamesItsLine()
    {
        TFormGUITargets* form = OpenWithThree();
        QTemporaryDir folder;
        QFile list(folder.path() + "/hostile.txt");
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Each line holds a quoted name, hours, minutes and seconds, then degrees, minutes and
        // seconds. The first two lines are readable; the third has 99999 hours.
        list.write("\"A\" 01 00 00 +10 00 00\n\"B\" 02 00 00 +10 00 00\n\"RA\" 99999 00 00 +10 00 00\n");
        // Closing writes out the buffered text before the window reads the file.
        list.close();
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{list.fileName().toStdString()}});
        QTest::mouseClick(&form->ButGotoOpen, Qt::LeftButton);
        QCOMPARE(ui_.FileDialogs.size(), size_t{1});
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Target list"));
        // Lines are counted from 1, and the box quotes the rejected line in full.
        QCOMPARE(ui_.Boxes[0].Text, std::string("Cannot read line 3:\r\"RA\" 99999 00 00 +10 00 00"));
        QCOMPARE(ui_.Beeps, 0);
        // The earlier three targets are gone and the lines read before the bad one are kept.
        QCOMPARE(Names(), (std::vector<std::string>{"A", "B"}));
        QCOMPARE(form->LBTargets.ItemCount(), 2);
    }

    void aSaveWhereNothingCanBeWrittenIsAnsweredByABox()
    {
        TFormGUITargets* form = OpenWithThree();
        // The process file system takes no new files, even from the superuser.
        const std::string file = "/proc/orvetica-targets.txt";
        ui_.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{file}});
        form->SaveList1.Click();
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Target list"));
        QCOMPARE(ui_.Boxes[0].Text, "Cannot save file:\r" + file);
        // A failed save leaves the targets in memory untouched.
        QCOMPARE(Targets().Count(), 3);
        // An empty list saves nothing and asks for no file.
        form->DeleteAll1.Click();
        form->SaveList1.Click();
        // Still the one dialog from the failed save above: the empty list returned before asking.
        QCOMPARE(ui_.FileDialogs.size(), size_t{1});
    }

    void aRowDraggedOntoAnotherMovesItsTarget()
    {
        TFormGUITargets* form = OpenWithThree();
        QWidget* viewport = form->LBTargets.viewport();
        // Both points are taken before the drag, while the rows are still in their first order.
        const QPoint from = RowPoint(*form, 0);
        const QPoint to = RowPoint(*form, 2);
        SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(form->LBTargets.ItemIndex(), 0);
        // Passes through an intermediate point, as a real pointer would, with the left button held
        // all the way.
        SendMouse(viewport, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        // The list's own drag selection does not follow the pointer.
        QCOMPARE(form->LBTargets.ItemIndex(), 0);
        SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        // The dragged target takes the index of the row it is dropped on. Moving 0 to 2 shifts the
        // other two up by one, and the selection goes along.
        QCOMPARE(Names(), (std::vector<std::string>{"M 31", "M 42", "NGC 7000"}));
        QCOMPARE(form->LBTargets.ItemIndex(), 2);
        QVERIFY(!Targets().GetItem(2)->IsDone());

        // Upwards, onto the first row.
        SendMouse(viewport, QEvent::MouseButtonPress, RowPoint(*form, 2), Qt::LeftButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseMove, RowPoint(*form, 0), Qt::NoButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, RowPoint(*form, 0), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(Names(), (std::vector<std::string>{"NGC 7000", "M 31", "M 42"}));
        QCOMPARE(form->LBTargets.ItemIndex(), 0);

        // A pointer that hardly moved is a click, not a drag.
        const QPoint near = RowPoint(*form, 1) + QPoint(2, 1);
        SendMouse(viewport, QEvent::MouseButtonPress, RowPoint(*form, 1), Qt::LeftButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseMove, near, Qt::NoButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, near, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(Names(), (std::vector<std::string>{"NGC 7000", "M 31", "M 42"}));
        // Dropped below the last row: nothing moves.
        SendMouse(viewport, QEvent::MouseButtonPress, RowPoint(*form, 0), Qt::LeftButton, Qt::LeftButton);
        // Two pixels above the bottom edge: still inside the viewport, but under the last of the
        // three rows.
        const QPoint below(200, viewport->height() - 2);
        SendMouse(viewport, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(Names(), (std::vector<std::string>{"NGC 7000", "M 31", "M 42"}));
    }

    void theListKeysMoveAndDeleteTargets()
    {
        TFormGUITargets* form = OpenWithThree();
        form->LBTargets.SetItemIndex(0);
        // With Control the arrow moves the target by one row, and the selection stays on it.
        QTest::keyClick(&form->LBTargets, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(Names(), (std::vector<std::string>{"M 31", "NGC 7000", "M 42"}));
        QCOMPARE(form->LBTargets.ItemIndex(), 1);
        QTest::keyClick(&form->LBTargets, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(Names(), (std::vector<std::string>{"M 31", "M 42", "NGC 7000"}));
        QCOMPARE(form->LBTargets.ItemIndex(), 2);
        // Goes from index 2 straight to 0, so this is a move to the top and not a single step.
        QTest::keyClick(&form->LBTargets, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(Names(), (std::vector<std::string>{"NGC 7000", "M 31", "M 42"}));
        QCOMPARE(form->LBTargets.ItemIndex(), 0);
        QTest::keyClick(&form->LBTargets, Qt::Key_Up, Qt::ControlModifier);
        // The first target has nowhere to go, so the list stays as it is.
        QCOMPARE(Names(), (std::vector<std::string>{"NGC 7000", "M 31", "M 42"}));
        // A plain arrow only moves the selection.
        QTest::keyClick(&form->LBTargets, Qt::Key_Down);
        QCOMPARE(form->LBTargets.ItemIndex(), 1);
        QCOMPARE(Names(), (std::vector<std::string>{"NGC 7000", "M 31", "M 42"}));
        QTest::keyClick(&form->LBTargets, Qt::Key_Delete);
        QCOMPARE(Names(), (std::vector<std::string>{"NGC 7000", "M 42"}));
        QCOMPARE(form->LBTargets.ItemIndex(), 1);
        // The target being processed stays.
        Targets().SetCurrent(Targets().GetItem(1));
        // The Delete key follows the same rule as the menu command: the current target is refused.
        QTest::keyClick(&form->LBTargets, Qt::Key_Delete);
        QCOMPARE(Targets().Count(), 2);
        Targets().SetCurrent(nullptr);
    }

    void theCentringOutcomeIsReadFromTheCentreWindow()
    {
        TFormGUITargets* form = OpenFromTelescope();
        // The question is asked through the interface that the form offers to its runner.
        ITargetRunnerHost& host = *form;
        QVERIFY(!host.AutocenterSucceeded());
        TFakeCenterWindow center;
        SetFormGUICenter(&center);
        // A centre window that exists but has not succeeded counts the same as none at all.
        QVERIFY(!host.AutocenterSucceeded());
        center.RunSucceeded = true;
        QVERIFY(host.AutocenterSucceeded());
        // Unregistered before the local object ends, so that no pointer to it remains.
        SetFormGUICenter(nullptr);
        QVERIFY(!host.AutocenterSucceeded());
    }

    void theCameraWindowsLinesReachTheLogOnlyWhileASequenceRuns()
    {
        TFormGUITargets* form = OpenFromTelescope();
        // No sequence is running, so the line is dropped and the log stays empty.
        form->Log("Exposure 1 of 3", true);
        QCOMPARE(form->MemoLog.LineCount(), 0);
        form->Runner().LogStatus("Paused");
        // LogStatus() does not touch the window at once; the status line changes when the window's
        // timer handler next runs.
        QCOMPARE(form->STLog.Text(), QStringLiteral("Ready"));
        // The handler is called directly, so the test need not start the timer or advance the
        // clock.
        form->TimerTargetsTimer();
        QCOMPARE(form->STLog.Text(), QStringLiteral("Paused"));
        QVERIFY(form->MemoLog.toPlainText().endsWith("  Paused"));
    }
};

} // namespace

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
ORVETICA_GUI_TEST_MAIN(TestFormGUITargets)
#include "tst_FormGUITargets.moc"
