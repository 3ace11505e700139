/*
 * Runs the real main window against recorded message boxes, a clock moved by hand and a temporary
 * configuration folder, and checks what it shows, stores and opens between its first show and its
 * destruction. init() builds these surroundings before each test and cleanup() takes them down,
 * the main window first. The tests make the window themselves through MakeMainForm(), so options,
 * stored files and fakes that it must find at its first show are put in place before that call.
 * The fake camera and the fake script window write into one shared list, which lets a test compare
 * the order of calls across both as a single sequence.
 */
#include "core/documents/FakeWindows.h"
#include "gui/support/GuiTestMain.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/mainwindow/MainForm.h"
#include "app/startup/SingleInstance.h"
#include "app/startup/TRegyData.h"
#include "astrometry/fText.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/IFormScript.h"
#include "dialogs/MacroSlots.h"
#include "documents/DocumentResolution.h"
#include "documents/IMainChild.h"
#include "documents/forms/IFormGUIMain.h"
#include "documents/uAstroDoc.h"
#include "documents/view/fChild.h"
#include "documents/view/fSave.h"
#include "platform/Clock.h"
#include "platform/RegIniFile.h"
#include "vcl/FormRegistry.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TForm.h"
#include "vcl/TTimer.h"
#include "vcl/UiServices.h"

#include <QDir>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ov;
using namespace ov::vcl;

namespace {

// Shared by both fakes, and emptied by init(), so a test finds only entries made since its own
// start.
std::vector<std::string> calls;

// Registers itself as the camera window for as long as it lives. The tests hold it as a local
// variable, so it is gone before cleanup() destroys the main window; the null set by the
// destructor keeps that late step from reaching a dead object.
class TFakeCamera : public IFormGUIMain
{
public:
    TFakeCamera() { SetFormGUIMain(this); }
    ~TFakeCamera() override { SetFormGUIMain(nullptr); }
    // True makes the question about a connected camera possible. ClosingStoresEverythingInItsOrder
    // sets it to false and expects no box at all.
    bool Connected = true;
    void EnableFocusOnSelected() override {}
    void ForgetCalibrationImage(TAstroDocument*) override {}
    bool CameraConnected() const override { return Connected; }
    void SaveOptions() override { calls.push_back("camera SaveOptions"); }
    void SaveBinnings() override { calls.push_back("camera SaveBinnings"); }
    void SaveWindowPositions() override { calls.push_back("camera SaveWindowPositions"); }
    void Release() override { calls.push_back("camera Release"); }
    void SetStatus(const std::string& text, bool) override { calls.push_back("camera status " + text); }
    void ClickScripts() override { calls.push_back("camera ClickScripts"); }
};

// The counterpart of TFakeCamera for the script window, with the same lifetime rule: registered in
// the constructor, unregistered in the destructor.
class TFakeScript : public IFormScript
{
public:
    TFakeScript() { SetFormScript(this); }
    ~TFakeScript() override { SetFormScript(nullptr); }
    void RunScriptByName(const std::string& name) override { calls.push_back("script run " + name); }
    void SetClosing() override { calls.push_back("script closing"); }
    // std::to_string() takes the byte as an integer, so code 5 is recorded as "script event 5" and
    // not as a control character.
    void PostEvent(uint8_t code) override { calls.push_back("script event " + std::to_string(code)); }
    uint8_t ExecutorState() const override { return 0; }
};

// Binary mode keeps the \r\n line ends that the tests compare. A file that does not exist gives an
// empty string, the same as an empty file; the tests use this to prove that something was not
// written.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Qt Test runs each private slot as a test of its own, with init() before it and cleanup() after
// it. The object itself lives through the whole run, so members keep their values from test to
// test unless init() replaces them.
class TestMainForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    // Replaced in init() and not released in cleanup(), so the folder still exists when the main
    // window writes its last settings during destruction.
    std::unique_ptr<QTemporaryDir> config_;
    // Not set back between tests: time goes on from where the last test left it. Tests may
    // therefore rely on differences only, never on the start value.
    platform::TManualClock clock_{100000};
    std::unique_ptr<TMainForm> main_;

    // Adds no separator, so ConfigDir() has to end with one.
    std::string Config(const std::string& name) const { return GlobalOptions.ConfigDir() + name; }

    // Shows the window and lets the events posted by the show run, so that layout and first-show
    // work are done on return. The window is still disabled afterwards; tests that need mouse
    // input or focus enable it themselves.
    void MakeMainForm()
    {
        // reset() receives the finished new form before it deletes the old one. A test that
        // restarts the program calls main_.reset() first, or two main windows would exist for a
        // moment.
        main_.reset(CreateForm<TMainForm>());
        main_->Show();
        QApplication::processEvents();
    }

private slots:
    void init()
    {
        calls.clear();
        config_ = std::make_unique<QTemporaryDir>();
        // Set before the options are built again and before a window exists, so that everything
        // read or written lands in this test's own empty folder.
        qputenv("ORVETICA_CONFIG_DIR", config_->path().toUtf8());
        ResetGlobalOptions();
        GlobalOptions.InitRuntime();
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        // The timers follow the same clock as the program's time queries, so a wait passes when a
        // test advances it and no test has to sleep.
        SetManualTimers(&clock_);
        InitializeCommands();
        // A global that ASecondInstanceNumbersItsTitleAndMovesAside changes; without this line the
        // numbered title would show up in the tests that follow it.
        InstanceMode = InstanceFirst;
    }
    void cleanup()
    {
        // The window goes while commands, timers, clock and message services are still installed,
        // because its destruction still does work, such as storing the toolbar layout.
        main_.reset();
        FinalizeCommands();
        SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        SetUiServices(nullptr);
    }

    void IsMadeDisabledWithTheProgramsTitle()
    {
        MakeMainForm();
        QVERIFY(!main_->isEnabled());
        QCOMPARE(main_->windowTitle(), QString("Orvetica 9.0 - 64 bit"));
        QVERIFY(ApplicationMainForm() == main_.get());
        QCOMPARE(main_->MdiArea.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(main_->MdiArea.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // The fresh folder holds no recent list, so there is nothing to reopen.
        // TheRecentListIsLoadedAtTheFirstShowAndReportsMissingFiles covers the filled list.
        QVERIFY(!main_->Reopen1.Action().isEnabled());
    }

    void ASecondInstanceNumbersItsTitleAndMovesAside()
    {
        {
            platform::TRegIniFile registry(RegistryFilePath());
            // Stored before the window is made, because the position is read at the start.
            // UpdateFile() and the closing brace see to it that the values are in the file by
            // then.
            TRegyData{100, 80, 700, 500, "EN"}.Save(registry, "/");
            registry.UpdateFile();
        }
        InstanceMode = InstanceSecond;
        InstanceCount = 1;
        MakeMainForm();
        QCOMPARE(main_->windowTitle(), QString("Orvetica 9.0 - 64 bit - [2]"));
        // The stored corner (100, 80) is moved by 36 pixels both ways, giving (136, 116), so the
        // second window does not cover the first. The stored size stays as it is.
        QCOMPARE(main_->geometry(), QRect(136, 116, 700, 500));
    }

    void TheCameraQuestionCanKeepTheProgramRunning()
    {
        TFakeCamera camera;
        GlobalOptions.Camera.ConfirmClosingOV = true;
        MakeMainForm();
        int closed = 0;
        // Counts the closes that went through. A refused close() must leave it at 0, an accepted
        // one brings it to exactly 1.
        main_->OnClosed = [&] { ++closed; };
        ui_->Answers.push_back(2); // Cancel
        QVERIFY(!main_->close());
        QVERIFY(main_->isVisible());
        QCOMPARE(closed, 0);
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Plugin"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("Camera is connected.\r\rDisconnect and close Orvetica ?"));
        // Nothing recorded means that the question comes before any saving or releasing, so after
        // Cancel the camera window is as it was.
        QVERIFY(calls.empty());

        ui_->Answers.push_back(1); // OK
        QVERIFY(main_->close());
        QCOMPARE(closed, 1);
    }

    void AnUnsavedTextIsAskedForAndCanKeepTheProgramRunning()
    {
        InstallTextWindows();
        MakeMainForm();
        main_->Item("Texteditor1").Click();
        const std::vector<TFormText*> texts = FormsOf<TFormText>();
        QCOMPARE(texts.size(), size_t(1));
        // A QPointer turns null when the form is deleted. With a plain pointer the end of the test
        // could not tell whether the text window is gone.
        QPointer<TFormText> text = texts[0];
        QTest::keyClicks(&text->REdit, "M31 nova candidate");
        QVERIFY(text->Modified());
        int closed = 0;
        main_->OnClosed = [&] { ++closed; };
        int asked = 0;
        QString answer = "Cancel";
        // The hook gets each modal form in place of a user. It holds answer by reference, so
        // changing that variable later changes the reply without installing a new hook.
        SetModalHook([&](TForm& form) {
            ++asked;
            auto& save = dynamic_cast<TFormSave&>(form);
            QTest::mouseClick(answer == "Cancel" ? &save.ButCancel : &save.ButDontSave, Qt::LeftButton);
        });
        // Cancel in the text's own question keeps the text and the program.
        QVERIFY(!main_->close());
        QCOMPARE(asked, 1);
        QCOMPARE(closed, 0);
        QVERIFY(main_->isVisible());
        QVERIFY(text && text->isVisible());
        QVERIFY(text->Modified());
        // "Don't save" lets both go.
        answer = "DontSave";
        QVERIFY(main_->close());
        QCOMPARE(asked, 2);
        QCOMPARE(closed, 1);
        SetModalHook(nullptr);
        // The text window is deleted through deleteLater(), whose event waits for a return to the
        // event loop. Sending it by hand makes the deletion happen here, ahead of the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(text.isNull());
        SetTextWindowMaker(nullptr);
    }

    void ClosingStoresEverythingInItsOrder()
    {
        TFakeCamera camera;
        camera.Connected = false;
        TFakeScript script;
        // Set to true so that the check after closing can see it being cleared.
        GlobalOptions.Misc.FirstExecution = true;
        MakeMainForm();
        main_->setGeometry(40, 30, 700, 450);
        main_->RecentMng.AddFile("/data/m31.fit", {}, nullptr);
        QVERIFY(main_->close());
        QVERIFY(ui_->Boxes.empty());
        // The order matters: the camera window saves its options, binnings and positions before it
        // is released, and the script window hears of the closing last. The extra parentheses keep
        // the commas of the list from splitting the macro's arguments.
        QCOMPARE(calls, (std::vector<std::string>{"camera SaveOptions", "camera SaveBinnings",
                                                  "camera SaveWindowPositions", "camera Release",
                                                  "script closing"}));
        QVERIFY(!GlobalOptions.Misc.FirstExecution);
        const std::string registry = ReadFile(RegistryFilePath());
        QVERIFY(registry.find("WindowX=40\r\nWindowY=30\r\nWindowW=700\r\nWindowH=450\r\n") !=
                std::string::npos);
        // The file starts with the UTF-8 byte order mark. The literal is split after \xBF because
        // the F of "File" is a hex digit and would otherwise be read as part of the escape.
        QVERIFY(ReadFile(Config("OVRecentU.ini"))
                    .starts_with("\xEF\xBB\xBF"
                                 "File=/data/m31.fit*"));
        QVERIFY(!ReadFile(Config("Orvetica90CfgU.ini")).empty());
        // The toolbar layout goes last, when the window is destroyed.
        QVERIFY(registry.find("[Toolbars90]") == std::string::npos);
        main_.reset();
        QVERIFY(ReadFile(RegistryFilePath()).find("[Toolbars90]\r\nLayout=") != std::string::npos);
    }

    // A size of 9 by 9 is a marker for "maximised", not a size to restore. The test closes a
    // maximised window, reads the marker back and starts a second window from the same folder,
    // which must come up maximised.
    void AMaximisedWindowIsStoredAsNineByNineAndOpensMaximised()
    {
        MakeMainForm();
        main_->showMaximized();
        QApplication::processEvents();
        QVERIFY(main_->close());
        TRegyData data;
        data.Load();
        QCOMPARE(data.WindowW, 9);
        QCOMPARE(data.WindowH, 9);
        main_.reset();
        MakeMainForm();
        QVERIFY(main_->isMaximized());
    }

    void StatusAndHintTexts()
    {
        MakeMainForm();
        main_->ShowStatusMessage("too early", 1, false, 4000);
        // A message sent right after the start is dropped, so the program's name and version stay
        // readable for a while.
        QCOMPARE(main_->LabInfo1.Text(), QString("Orvetica 9.0 SP6"));
        // Far enough for messages to be accepted; the exact limit is not tested. Other tests that
        // read the status bar advance the clock in the same way.
        clock_.AdvanceMs(2500);
        // The second argument picks the field: 1 writes to LabInfo1, 2 to LabInfo2.
        main_->ShowStatusMessage("status", 1, false, 4000);
        main_->ShowStatusMessage("hint", 2, false, 4000);
        QCOMPARE(main_->LabInfo1.Text(), QString("status"));
        QCOMPARE(main_->LabInfo2.Text(), QString("hint"));
    }

    void HintsShowInTheStatusBarWithTheHelpHint()
    {
        MakeMainForm();
        clock_.AdvanceMs(2500);
        // Qt sends this event when the mouse rests on an action with a status tip. Sending it
        // directly tests the main window's handling without opening a menu.
        QStatusTipEvent tip("Opens an image");
        QApplication::sendEvent(main_.get(), &tip);
        QCOMPARE(main_->LabInfo1.Text(), QString("Opens an image"));
        QCOMPARE(main_->LabInfo2.Text(), QString("Press F1 for help"));
    }

    void TheHintTextGoesWhenTheStatusBarIsTooNarrow()
    {
        MakeMainForm();
        main_->resize(1000, 500);
        QApplication::processEvents();
        QVERIFY(main_->LabInfo2.isVisibleTo(main_.get()));
        // The panel is resized on its own, without the window, so its own resize handling must
        // hide the text. isVisibleTo() asks for the label's state relative to the main window and
        // does not depend on the window being on screen.
        main_->StatPanel.resize(330, 22);
        QVERIFY(!main_->LabInfo2.isVisibleTo(main_.get()));
    }

    void TheRecentListIsLoadedAtTheFirstShowAndReportsMissingFiles()
    {
        // Written by hand with plain \n line ends and without a byte order mark, so the loader has
        // to accept more than the form the program writes itself.
        std::ofstream(Config("OVRecentU.ini")) << "File=/nowhere/a.fit\nFile=/nowhere/b.fit\n";
        MakeMainForm();
        QVERIFY(main_->Reopen1.Action().isEnabled());
        QCOMPARE(main_->Reopen1.Count(), 2);
        QCOMPARE(main_->Reopen1.Items(0)->Caption(), QString("/nowhere/a.fit"));
        main_->Reopen1.Items(1)->Click();
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Error"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("Cannot find file:\r\n/nowhere/b.fit"));
        // The failed entry stays in the list: 2 before the click, 2 after it.
        QCOMPARE(main_->Reopen1.Count(), 2);
    }

    void MacrosLoadAtTheFirstShowPlayFromTheirItemsAndAreSavedAtClose()
    {
        std::string file;
        // Builds a macro file in memory: the first macro is empty, the second has one step that
        // adds 100 to the pixel values. The string is kept, because the file saved at the end must
        // match it byte for byte.
        AppendRecordInt32(file, 0);
        AppendRecordInt32(file, 1);
        TIPFilter step(0);
        step.Clear();
        step.SetParam(1, 100);
        step.SaveToStream(file);
        file += std::string(24, '\0');
        std::ofstream(Config(kMacroFileName), std::ios::binary) << file;
        // Only the second macro gets a name; the first falls back to "Macro 1".
        GlobalOptions.Filters.Macro2 = "Brighten";
        MakeMainForm();
        QCOMPARE(main_->Item("Macro11").Caption(), QString("Macro 1"));
        QCOMPARE(main_->Item("Macro21").Caption(), QString("Brighten"));

        main_->CopyDataOpenFile(std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits");
        QApplication::processEvents();
        TAstroDocument* document = ActiveDocument();
        QVERIFY(document != nullptr);
        QVERIFY(main_->Item("Macro21").Enabled());
        QVERIFY(!main_->Item("Macro11").Enabled());
        const float before = document->Image->Main->GetPixel(3, 4);
        main_->Item("Macro21").Click();
        QCOMPARE(document->Image->Main->GetPixel(3, 4), before + 100.0f);
        QCOMPARE(document->UndoLevelCount(), 1);
        QVERIFY(ui_->Boxes.empty());
        // The item of an empty macro is disabled, so its handler is called directly to reach the
        // check inside it.
        main_->Macro11Click(&main_->Item("Macro11"));
        QCOMPARE(ui_->Boxes.size(), size_t(1));
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Macro"));
        QCOMPARE(ui_->Boxes[0].Text, std::string("This Macro is empty."));

        // Saved only when changed; then in full.
        std::remove(Config(kMacroFileName).c_str());
        // The macro changed the image. Clearing the mark keeps close() from asking about unsaved
        // work.
        document->SetModified(false);
        QVERIFY(main_->close());
        QVERIFY(ReadFile(Config(kMacroFileName)).empty());
        // Raised by hand in place of an edit. The first close left no file because the flag was
        // down; the second one, after showing the same window again, writes all macros.
        MacrosChanged = true;
        main_->Show();
        QVERIFY(main_->close());
        QCOMPARE(ReadFile(Config(kMacroFileName)), file);
        main_.reset();
        // The slots are global. Destroying the main window must empty them, or the next window
        // would start with old macros.
        QVERIFY(MacroSlots(2) == nullptr);
    }

    void DroppedImagesOpenAndTheFirstGoesToTheRecentList()
    {
        MakeMainForm();
        const std::string fits = std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits";
        const std::string stars = (config_->path() + "/list.sta").toStdString();
        std::ofstream(stars) << "Orvetica 9 star file\n";
        // Two images, one star file and one path that does not exist: the two images give two
        // windows, even though they are the same file, and the recent list gets a single entry.
        main_->DropFiles({fits, stars, "/nowhere/missing.fit", fits});
        QCOMPARE(main_->MDIChildCount(), 2);
        QCOMPARE(main_->RecentMng.Entries().size(), size_t(1));
        QCOMPARE(main_->RecentMng.Entries()[0].Caption, fits);
    }

    void AMinimisedToolWindowGivesTheFocusBackToTheImageWindow()
    {
        MakeMainForm();
        main_->setEnabled(true);
        main_->CopyDataOpenFile(std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits");
        QWidget* image = main_->MdiArea.activeSubWindow()->widget();
        // The image window took the keyboard as it opened; something else
        // in the main window has it when the tool window comes.
        main_->StatPanel.setFocus();
        // A separate top-level window stands in for a tool window. It needs a focus policy and has
        // to be shown and active before it can take the keyboard from the main window.
        QWidget tool;
        tool.setFocusPolicy(Qt::StrongFocus);
        tool.show();
        QApplication::setActiveWindow(&tool);
        tool.setFocus();

        // The tool window is still open: the timer ends without moving the focus.
        main_->EnableLostFocusTimer();
        QVERIFY(main_->TimerLostFocus.Enabled());
        AdvanceTimers(300);
        QVERIFY(!main_->TimerLostFocus.Enabled());
        QVERIFY(!image->hasFocus() && main_->focusWidget() != image);

        tool.showMinimized();
        main_->EnableLostFocusTimer();
        // Checks the limit from both sides: at 299 ms the timer still waits, and 1 ms later it has
        // fired and stopped.
        AdvanceTimers(299);
        QVERIFY(main_->TimerLostFocus.Enabled());
        AdvanceTimers(1);
        QVERIFY(!main_->TimerLostFocus.Enabled());
        // focusWidget() names the widget that has the focus within the main window even when that
        // window is not the active one; hasFocus() would depend on the window system activating
        // it.
        QCOMPARE(main_->focusWidget(), image);
    }

    void AClickOnTheStatusTextSetsAutomaticLevelsOfAMaximisedImage()
    {
        MakeMainForm();
        main_->setEnabled(true);
        main_->CopyDataOpenFile(std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits");
        TAstroDocument* document = main_->ActiveMDIChild()->GetDocument();
        // A range that automatic levels would hardly give, with display mode 15. The first click
        // must leave it alone because the image window is not maximised; the second replaces both
        // limits but keeps the mode.
        document->SetDisplayRange(1.0f, 2.0f, 15);
        QTest::mouseClick(&main_->LabInfo1, Qt::LeftButton);
        QCOMPARE(document->DisplayHigh(), 2.0f);

        main_->MdiArea.activeSubWindow()->showMaximized();
        QApplication::processEvents();
        const TDisplayLevels levels = document->Image->AutoLevelsValues();
        QTest::mouseClick(&main_->LabInfo1, Qt::LeftButton);
        QCOMPARE(document->DisplayLow(), levels.Black);
        QCOMPARE(document->DisplayHigh(), levels.White);
        QCOMPARE(document->DisplayMode(), 15);
    }

    void HelpGoesToThePageOfWhatIsUnderTheMouse()
    {
        MakeMainForm();
        main_->setEnabled(true);
        main_->CopyDataOpenFile(std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits");
        QCOMPARE(main_->HelpContextOf(&main_->StatPanel), 2044);
        // The label has no page of its own and takes the one of the panel; in the same way onStars
        // below takes 308 from its form. Where nothing is found, as for the empty workspace or a
        // null widget, the result is -1.
        QCOMPARE(main_->HelpContextOf(&main_->LabInfo2), 2044);
        QCOMPARE(main_->HelpContextOf(main_->MdiArea.activeSubWindow()->widget()), 2042);
        QCOMPARE(main_->HelpContextOf(main_->MdiArea.viewport()), -1);
        QCOMPARE(main_->HelpContextOf(nullptr), -1);
        std::unique_ptr<TForm> stars(CreateForm<TForm>());
        // Declared after the form that is its parent, so it is destroyed first and takes itself
        // off the form. The other way round the form would try to delete an object on the stack.
        QLabel onStars(stars.get());
        QCOMPARE(main_->HelpContextOf(&onStars), -1);
        stars->HelpContext = 308;
        QCOMPARE(main_->HelpContextOf(&onStars), 308);

        // No help beside the program: the box says which page is missing.
        GlobalOptions.ProgramFolder = (config_->path() + "/").toStdString();
        const std::string help = GlobalOptions.ProgramFolder + "Help/";
        main_->Keyw1.Click();
        main_->Guide1.Click();
        QVERIFY(ui_->OpenedUrls.empty());
        QCOMPARE(ui_->Boxes.size(), size_t(2));
        QCOMPARE(ui_->Boxes[0].Caption, std::string("ERROR"));
        QCOMPARE(ui_->Boxes[0].Text, "Cannot find file:\r\n" + help + "keywords.html");
        QVERIFY(ui_->Boxes[1].Text.starts_with("Cannot find file:\r\n" + help));

        QVERIFY(QDir(config_->path()).mkpath("Help"));
        // The page is created between two clicks of the same item, which shows that the file is
        // looked for at each click and not once at the start.
        std::ofstream(help + "keywords.html") << "<html></html>";
        main_->Keyw1.Click();
        QCOMPARE(ui_->OpenedUrls, std::vector<std::string>{help + "keywords.html"});
        QCOMPARE(main_->Guide1.Action().shortcut(), QKeySequence(Qt::Key_F1));
    }

    void MouseMovesOverTheFrameRefreshTheStatusAtMostEvery200Ms()
    {
        test::TFakeChart chart;
        MakeMainForm();
        main_->setEnabled(true);
        clock_.AdvanceMs(2500);
        main_->ShowStatusMessage("status", 1, false, 4000);
        main_->ShowStatusMessage("hint", 2, false, 4000);
        // Making the window may already have called the chart; only calls from the mouse move on
        // are of interest.
        test::CallLog().clear();
        QTest::mouseMove(main_->MdiArea.viewport(), QPoint(20, 20));
        QCOMPARE(test::CallLog(), (std::vector<std::string>{"Chart.HideMark", "Chart.IdentifyCentreObject"}));
        // No active image window: both texts are cleared.
        QCOMPARE(main_->LabInfo1.Text(), QString());
        QCOMPARE(main_->LabInfo2.Text(), QString());

        test::CallLog().clear();
        // Counted from the refresh just made: 199 ms later a move is ignored, at 200 ms it makes
        // both chart calls again.
        clock_.AdvanceMs(199);
        main_->FormMouseMove();
        QVERIFY(test::CallLog().empty());
        clock_.AdvanceMs(1);
        main_->FormMouseMove();
        QCOMPARE(test::CallLog().size(), size_t(2));
    }

    void AFileThatIsNotThereIsSaidToBeMissingWhereverItIsOpened()
    {
        MakeMainForm();
        const std::string missing = (config_->path() + "/nope.fits").toStdString();
        main_->CopyDataOpenFile(missing);
        // A folder exists, but it is no file that could be opened, so it is reported like a path
        // that does not exist.
        main_->DropFiles({config_->path().toStdString()});
        main_->OpenCommandLine({missing});
        QCOMPARE(main_->MDIChildCount(), 0);
        QCOMPARE(ui_->Boxes.size(), size_t(3));
        // Each expected name is looked for among all boxes, so the order of the messages is left
        // open; their number is fixed by the check above.
        for (const std::string& name : {missing, config_->path().toStdString(), missing})
            QVERIFY(std::any_of(
                ui_->Boxes.begin(), ui_->Boxes.end(), [&](const TRecordingUiServices::TBoxCall& box) {
                    return box.Caption == "Error" && box.Text == "Cannot find file:\r\n" + name;
                }));
        // A file that is there but no image keeps its own message.
        const std::string foreign = (config_->path() + "/letter.fits").toStdString();
        // The name ends in .fits but the content is no image, so the refusal must come from
        // reading the file and not from its extension.
        std::ofstream(foreign) << std::string(3000, 'x');
        main_->CopyDataOpenFile(foreign);
        QCOMPARE(ui_->Boxes.back().Text, "Incompatible file format\r" + foreign);
    }

    void TheImageTextsLeaveTheStatusBarWithTheLastImageWindow()
    {
        MakeMainForm();
        main_->setEnabled(true);
        clock_.AdvanceMs(2500);
        const std::string fits = std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits";
        main_->CopyDataOpenFile(fits);
        main_->CopyDataOpenFile(fits);
        QCOMPARE(main_->MDIChildCount(), 2);
        main_->ActiveMDIChild()->UpdateStatusLine();
        QVERIFY(main_->LabInfo2.Text().contains("RAM = "));

        // One image window is left: its texts stay.
        main_->ActiveMDIChild()->Close();
        // Lets the closed window leave the workspace before the next line asks for the active one.
        QApplication::processEvents();
        main_->ActiveMDIChild()->UpdateStatusLine();
        QVERIFY(main_->LabInfo2.Text().contains("RAM = "));
        main_->ActiveMDIChild()->Close();
        QApplication::processEvents();
        QCOMPARE(main_->LabInfo1.Text(), QString());
        QCOMPARE(main_->LabInfo2.Text(), QString());
    }

    void ARestoredImageWindowGivesTheStatusTextBack()
    {
        MakeMainForm();
        main_->setEnabled(true);
        clock_.AdvanceMs(2500);
        main_->CopyDataOpenFile(std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits");
        // The information line LabStat belongs to the concrete window class, not to the interface
        // that ActiveMDIChild() returns.
        auto* child = dynamic_cast<TMainChild*>(main_->ActiveMDIChild());
        QVERIFY(child != nullptr);
        child->SetWindowState(TWindowState::wsMaximized);
        child->UpdateInfoLine();
        // Maximised, the status text stands in for the hidden information line.
        QVERIFY(!child->LabStat->Text().isEmpty());
        QCOMPARE(main_->LabInfo1.Text(), child->LabStat->Text());
        child->SetWindowState(TWindowState::wsNormal);
        QCOMPARE(main_->LabInfo1.Text(), QString());
    }

    void ImageWindowsBeyondTheWorkspaceBringItsScrollBars()
    {
        MakeMainForm();
        main_->setEnabled(true);
        main_->CopyDataOpenFile(std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits");
        QVERIFY(!main_->MdiArea.verticalScrollBar()->isVisible());
        QMdiSubWindow* window = main_->MdiArea.activeSubWindow();
        // Leaves only 40 pixels of the window inside the viewport in each direction, so both
        // scroll bars are needed.
        window->move(main_->MdiArea.viewport()->width() - 40, main_->MdiArea.viewport()->height() - 40);
        // The bars come with a later layout pass, so this check is repeated while events run. Once
        // the vertical bar is there, the horizontal one can be tested directly.
        QTRY_VERIFY(main_->MdiArea.verticalScrollBar()->isVisible());
        QVERIFY(main_->MdiArea.horizontalScrollBar()->isVisible());
    }

    void AForwardedFileOpensWithoutARecentEntry()
    {
        MakeMainForm();
        main_->CopyDataOpenFile(std::string(ORVETICA_TEST_DATA) + "/fits/a8280271.fits");
        QCOMPARE(main_->MDIChildCount(), 1);
        // In contrast to DropFiles(), which does add an entry for the file it opens.
        QVERIFY(main_->RecentMng.Entries().empty());
    }
};

} // namespace

// The test class with its Q_OBJECT is declared in this .cpp, so the moc output has to be included
// below it, at the end of the file.
ORVETICA_GUI_TEST_MAIN(TestMainForm)
#include "tst_MainForm.moc"
