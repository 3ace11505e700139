/*
 * Tests the camera options window: what it loads from GlobalOptions, what OK stores, what Cancel
 * takes back, and how settings files, sounds, warnings and clocks behave in between. Each test
 * first sets options, then creates the form, which reads them, and acts on it directly or, through
 * ShowAndDo, while it is shown modally. File dialogs are answered from a queue, and sounds, beeps
 * and boxes are recorded instead of carried out. Time comes from a manual clock. Whether options
 * changed is judged by comparing their text lines from before and after.
 */
#include "gui/support/GuiTestMain.h"
#include "gui/support/ModalTestSupport.h"

#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devicewindows/CameraSettingsFile.h"
#include "devicewindows/fGUIOptions.h"
#include "platform/Clock.h"
#include "platform/TextFileUTF8.h"
#include "vcl/ControlColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <algorithm>
#include <fstream>
#include <memory>

using namespace ov;

namespace {

// The options sections as text, to compare the whole object.
std::vector<std::string> GlobalSettingsLines()
{
    // One comparison covers each option that these lines carry, so the tests need no list of
    // fields.
    return CameraSettingsLines(GlobalOptions.Sound, GlobalOptions.Camera, GlobalOptions.CameraImage);
}

// Chooses item Index of List as a person does.
void ChooseItem(vcl::TComboBox& list, int32_t index)
{
    // Setting the index does not emit activated, which Qt keeps for a person's choice, so it is
    // emitted here with the same index.
    list.setCurrentIndex(index);
    emit list.activated(index);
}

// Compares whole lines, so "ZoomLevel=50" is not found in "ZoomLevel=500".
bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class TestFormGUIOptions : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFormGUIOptions> form_;

    // Runs act while the form is shown and returns how it was closed. The actions passed here end
    // by closing the form themselves, with ButOk, ButCa or Close().
    vcl::TModalResult ShowAndDo(const std::function<void()>& act) { return test::RunModal(*form_, act); }

private slots:
    void init()
    {
        ResetGlobalOptions();
        // Both folders are pointed at the temporary directory before InitRuntime, so it starts
        // from there and not from a person's own settings.
        qputenv("ORVETICA_CONFIG_DIR", config_.path().toUtf8());
        qputenv("ORVETICA_USER_DIR", config_.path().toUtf8());
        GlobalOptions.InitRuntime();
        ResetDeviceLog();
        // A new recorder for each test, so the counts of boxes, beeps and sounds start at zero.
        ui_ = std::make_unique<vcl::TRecordingUiServices>();
        vcl::SetUiServices(ui_.get());
        // Clock and timers are set before a test creates its form, as the form has a timer of its
        // own.
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
    }
    void cleanup()
    {
        // The form goes first, while the services, timers and clock it works with are still in
        // place; the accessor must then be null.
        form_.reset();
        QVERIFY(FormGUIOptions() == nullptr);
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetDeviceLog();
        ResetGlobalOptions();
    }

    void theControlsShowTheOptionsAndTheOldBinningSwitches()
    {
        // An old switch, set without the newer BinningIndex; the list still has to show "3 x 3".
        GlobalOptions.CameraImage.Binning3x3 = true;
        GlobalOptions.Camera.ExposureDelayMS = 321;
        GlobalOptions.Sound.ModeEOS = 5;
        GlobalOptions.Sound.WavEOS = "/x/end.wav";
        // Taken after the options are set and before the form exists, so it differs later if
        // loading writes anything back.
        const std::vector<std::string> before = GlobalSettingsLines();
        form_.reset(vcl::CreateForm<TFormGUIOptions>());
        QCOMPARE(FormGUIOptions(), form_.get());
        QCOMPARE(form_->windowTitle(), QStringLiteral("Options"));
        QCOMPARE(form_->PCGUIOptions.ActivePageIndex(), 0);
        QCOMPARE(form_->CBBinningIndex.Text(), QStringLiteral("3 x 3"));
        QVERIFY(form_->CBBinningAverage.isEnabled());
        QCOMPARE(form_->EdDelay.GetIntValue(), 321);
        QCOMPARE(form_->CBSoundEOS.ItemIndex(), 5);
        QCOMPARE(form_->EdSoundEOS.Text(), QStringLiteral("/x/end.wav"));
        QVERIFY(form_->CBTempCCD.Checked());
        QVERIFY(form_->CBMTCamera.Checked());
        QVERIFY(!form_->CBMTAscomCamera.Checked());
        // Loading changed nothing, and played nothing.
        QVERIFY(GlobalSettingsLines() == before);
        // Sound mode 5 with a file is loaded here on purpose: choosing a sound by hand plays it,
        // filling the list from the options must not.
        QVERIFY(ui_->PlayedSounds.empty());
        QCOMPARE(ui_->Beeps, 0);
    }

    void okStoresTheControlsAndSetsUpTheLog()
    {
        form_.reset(vcl::CreateForm<TFormGUIOptions>());
        const vcl::TModalResult result = ShowAndDo([this] {
            ChooseItem(form_->CBBinningIndex, 2);
            ChooseItem(form_->CBBinningAverage, 1);
            form_->CBLogFiles.SetChecked(true);
            form_->CBPixelSize.SetChecked(true);
            form_->EDPixX.SetValue(3.5);
            form_->EdCutLeft.SetValue(12);
            ChooseItem(form_->CBMTMode, 2);
            form_->ButOk.Click();
        });
        QCOMPARE(int(result), int(vcl::mrOk));
        QCOMPARE(GlobalOptions.CameraImage.BinningIndex, 2);
        QVERIFY(GlobalOptions.CameraImage.BinningAverage);
        // The factor is the index plus one: index 2 gives 3, and index 0, in the next test, gives
        // 1.
        QCOMPARE(GlobalOptions.CameraImage.BinningFactor(), 3);
        QCOMPARE(GlobalOptions.CameraImage.CutLeft, 12);
        QVERIFY(GlobalOptions.Camera.WriteHeaderPixelSize);
        QCOMPARE(GlobalOptions.Camera.PixelSizeX, 3.5);
        QCOMPARE(GlobalOptions.Camera.MultiThreadedMode, 2);
        QVERIFY(GlobalOptions.Camera.WriteLog);
        // init has reset the device log, so it is the OK that switched it on.
        QVERIFY(LogEnabled());
    }

    void noneDisablesSumAndAverageAndStoresTheNewChoiceOverTheOldSwitch()
    {
        // The old switch alone would mean 2 x 2. A factor of 1 after OK shows that the stored
        // choice of item 0 outranks it.
        GlobalOptions.CameraImage.Binning2x2 = true;
        form_.reset(vcl::CreateForm<TFormGUIOptions>());
        ShowAndDo([this] {
            ChooseItem(form_->CBBinningIndex, 0);
            // Without binning there is nothing to sum or average, so the list is disabled at once,
            // before OK.
            QVERIFY(!form_->CBBinningAverage.isEnabled());
            form_->ButOk.Click();
        });
        QCOMPARE(GlobalOptions.CameraImage.BinningIndex, 0);
        QCOMPARE(GlobalOptions.CameraImage.BinningFactor(), 1);
    }

    void cancelAfterOpeningASettingsFileChangesNothing()
    {
        const std::string path = config_.path().toStdString() + "/opened.txt";
        TSoundOptions sound;
        TCameraOptions camera;
        TCameraImageOptions image;
        // These values differ from the defaults shown after Cancel, 777 against 100 and 3 against
        // 0, so it is plain which source the controls show.
        camera.ExposureDelayMS = 777;
        image.VMode = 3;
        sound.ModeTA = 2;
        QVERIFY(SaveCameraSettingsFile(path, sound, camera, image));
        // Compared again after Cancel; opening a file may fill the controls but not the options.
        const std::vector<std::string> before = GlobalSettingsLines();
        form_.reset(vcl::CreateForm<TFormGUIOptions>());
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{path}});
        const vcl::TModalResult result = ShowAndDo([this] {
            form_->ButOpen.Click();
            QCOMPARE(form_->EdDelay.GetIntValue(), 777);
            QCOMPARE(form_->CBVisuMode.ItemIndex(), 3);
            QCOMPARE(form_->CBSoundTA.ItemIndex(), 2);
            form_->ButCa.Click();
        });
        QCOMPARE(int(result), int(vcl::mrCancel));
        QVERIFY(GlobalSettingsLines() == before);
        // The controls show the options again.
        QCOMPARE(form_->EdDelay.GetIntValue(), 100);
        QCOMPARE(form_->CBVisuMode.ItemIndex(), 0);
        QCOMPARE(ui_->FileDialogs.size(), size_t(1));
        const vcl::TFileDialogParams& asked = ui_->FileDialogs[0].Params;
        QCOMPARE(asked.Filter, std::string("Camera settings files, *.txt|*.txt|All files, *.*|*.*"));
        QCOMPARE(asked.InitialDir, GlobalOptions.CameraSettingsDir());
    }

    void savingRightAfterOpenWritesTheOpenedValuesAndClassDefaults()
    {
        const std::string opened = config_.path().toStdString() + "/partial.txt";
        {
            // Binary mode keeps the \r\n line ends as written. The file has only two sections and
            // a few keys, so everything else must come from elsewhere.
            std::ofstream out(opened, std::ios::binary);
            out << "[CameraOptions]\r\nExposureDelayMS=250\r\nSequenceFile=NGC 1\r\nDriverCCD=3\r\n"
                   "[CameraImageOptions]\r\nZoomLevel=50\r\n";
        }
        // What the options object holds must not leak into the file.
        GlobalOptions.Camera.SequenceFile = "From the options";
        GlobalOptions.Camera.ConnectAll = 5;
        GlobalOptions.CameraImage.ZoomLevel = 200;
        const std::string saved = config_.path().toStdString() + "/saved.txt";
        form_.reset(vcl::CreateForm<TFormGUIOptions>());
        // The answers are used in the order of the dialogs: first the file to open, then the one
        // to save.
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{opened}});
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{saved}});
        ShowAndDo([this] {
            form_->ButOpen.Click();
            form_->ButSave.Click();
            form_->ButCa.Click();
        });
        QCOMPARE(ui_->FileDialogs.size(), size_t(2));
        QVERIFY(ui_->FileDialogs[1].Save);
        QVERIFY(ui_->FileDialogs[1].Params.OverwritePrompt);
        QCOMPARE(ui_->FileDialogs[1].Params.DefaultExt, std::string("txt"));
        const auto lines = platform::LoadStringListUTF8(saved);
        QVERIFY(lines.has_value());
        // The dialog's fields as opened, all others the class defaults.
        QVERIFY(HasLine(*lines, "ExposureDelayMS=250"));
        QVERIFY(HasLine(*lines, "ZoomLevel=50"));
        // Three sources differ here: "NGC 1" in the opened file, "From the options" in
        // GlobalOptions and "M31" as the class default. The dialog has no field for it, so the
        // default is written. DriverCCD (3 in the file) and ConnectAll (5 in the options) are
        // decided in the same way.
        QVERIFY(HasLine(*lines, "SequenceFile=M31"));
        QVERIFY(HasLine(*lines, "DriverCCD=0"));
        QVERIFY(HasLine(*lines, "ConnectAll=31"));
        // The opened file had no such section; saving writes it all the same.
        QVERIFY(HasLine(*lines, "[SoundOptions]"));
        QCOMPARE(GlobalOptions.Camera.ExposureDelayMS, 100);
    }

    void wavWithoutAFileLooksActiveAndPlaysNothing()
    {
        form_.reset(vcl::CreateForm<TFormGUIOptions>());
        QCOMPARE(vcl::ControlColor(form_->EdSoundEOS), vcl::clBtnFace);
        // Item 5 plays a wave file. None is named yet, so the edit takes the active colour, but
        // there is neither a sound nor a beep.
        ChooseItem(form_->CBSoundEOS, 5);
        QCOMPARE(vcl::ControlColor(form_->EdSoundEOS), vcl::clWindow);
        QVERIFY(form_->EdSoundEOS.isEnabled());
        QVERIFY(ui_->PlayedSounds.empty());
        QCOMPARE(ui_->Beeps, 0);
        ChooseItem(form_->CBSoundEOS, 2);
        // Item 2 is tried out as soon as it is chosen, hence one beep.
        QCOMPARE(ui_->Beeps, 1);
        QCOMPARE(vcl::ControlColor(form_->EdSoundEOS), vcl::clBtnFace);
        // "..." puts the chosen file into the edit of its own sound.
        ui_->FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{"/sounds/lost.wav"}});
        // Guards the pairing of buttons and edits: this one belongs to EdSoundLGS and not to the
        // EdSoundEOS used above.
        form_->ButDir4.Click();
        QCOMPARE(form_->EdSoundLGS.Text(), QStringLiteral("/sounds/lost.wav"));
        QCOMPARE(ui_->FileDialogs.back().Params.Filter, std::string("WAV  *.wav|*.wav|All files  *.*|*.*"));
    }

    void editsThatDoNotApplyLookInactiveButStayEditable()
    {
        form_.reset(vcl::CreateForm<TFormGUIOptions>());
        QVERIFY(form_->EDPixX.isEnabled());
        // The inactive colour is taken from the control and only compared for a change, so the
        // test does not depend on a certain colour.
        const vcl::TColor off = vcl::ControlColor(form_->EDPixX);
        form_->CBPixelSize.SetChecked(true);
        QVERIFY(vcl::ControlColor(form_->EDPixX) != off);
        QVERIFY(form_->CBAutozoom.Checked());
        // The zoom edit is the exception: it is really disabled while autozoom is on, where the
        // others only change colour.
        QVERIFY(!form_->EdZoom.isEnabled());
        form_->CBAutozoom.SetChecked(false);
        QVERIFY(form_->EdZoom.isEnabled());
        const vcl::TColor visuOff = vcl::ControlColor(form_->EdVMin);
        ChooseItem(form_->CBVisuMode, 3);
        QVERIFY(vcl::ControlColor(form_->EdVMin) != visuOff);
    }

    void theBackgroundWarningComesOncePerShowingAndCameraKind()
    {
        form_.reset(vcl::CreateForm<TFormGUIOptions>());
        // Set by hand in place of a real connection; the warning depends on these two flags.
        form_->CameraConnected = true;
        form_->GuiderConnected = true;
        ShowAndDo([this] {
            // Three clicks on two camera boxes, yet one warning: the first click uses it up for
            // this showing. The guider boxes have a count of their own and bring the second box.
            form_->CBMTCamera.click();
            form_->CBMTCamera.click();
            form_->CBMTAscomCamera.click();
            QCOMPARE(ui_->Boxes.size(), size_t(1));
            QCOMPARE(ui_->Boxes[0].Caption, std::string("Control in background"));
            QCOMPARE(ui_->Boxes[0].Text,
                     std::string("Camera is already connected.\rIt's safer to change these "
                                 "options while camera is not connected."));
            form_->CBMTAscomGuider.click();
            form_->CBMTGuider.click();
            QCOMPARE(ui_->Boxes.size(), size_t(2));
            QCOMPARE(ui_->Boxes[1].Text,
                     std::string("Guider is already connected.\rIt's safer to change these "
                                 "options while guider is not connected."));
            form_->ButCa.Click();
        });
        // A new showing warns afresh, so the total rises from 2 to 3.
        ShowAndDo([this] {
            form_->CBMTCamera.click();
            form_->ButCa.Click();
        });
        QCOMPARE(ui_->Boxes.size(), size_t(3));
        // Without a connected camera, no warning.
        form_->CameraConnected = false;
        ShowAndDo([this] {
            form_->CBMTCamera.click();
            form_->ButCa.Click();
        });
        QCOMPARE(ui_->Boxes.size(), size_t(3));
    }

    void theSynchronisationChoiceIsKeptOnlyByOk()
    {
        form_.reset(vcl::CreateForm<TFormGUIOptions>());
        QCOMPARE(form_->SyncMode(), 0);
        ShowAndDo([this] {
            // RBSy1, RBSy2 and RBSy3 stand for the modes 0, 1 and 2. SyncMode follows the click at
            // once, but Cancel brings back the mode from before the showing.
            form_->RBSy2.click();
            QCOMPARE(form_->SyncMode(), 1);
            form_->ButCa.Click();
        });
        QCOMPARE(form_->SyncMode(), 0);
        ShowAndDo([this] {
            form_->RBSy3.click();
            form_->ButOk.Click();
        });
        QCOMPARE(form_->SyncMode(), 2);
        // Closed from the title bar: the choice shown comes back.
        ShowAndDo([this] {
            // Mode 0 is chosen and dropped again: closing without OK counts as Cancel, so the 2
            // kept by the last OK returns.
            form_->RBSy1.click();
            form_->Close();
        });
        QCOMPARE(form_->SyncMode(), 2);
    }

    void theClocksRunOnlyOnTheMiscPage()
    {
        form_.reset(vcl::CreateForm<TFormGUIOptions>());
        ShowAndDo([this] {
            QVERIFY(!form_->TimerTime.Enabled());
            form_->PCGUIOptions.SetActivePageIndex(TFormGUIOptions::kPageMisc);
            QVERIFY(form_->TimerTime.Enabled());
            // The manual clock has not been moved since the page was opened, so the text must be
            // filled on the page change and not by the first timer turn.
            const QString ut = form_->PBUT.Text();
            // "hh:nn:ss.z " : tenths of a second and a blank.
            QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d $").match(ut).hasMatch(),
                     qPrintable(ut));
            QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d $").match(form_->PBLT.Text()).hasMatch());
            form_->PCGUIOptions.SetActivePageIndex(0);
            QVERIFY(!form_->TimerTime.Enabled());
            // Back to the page on purpose: OK then closes the form with the timer running, and the
            // check after it shows that closing stops it too.
            form_->PCGUIOptions.SetActivePageIndex(TFormGUIOptions::kPageMisc);
            form_->ButOk.Click();
        });
        QVERIFY(!form_->TimerTime.Enabled());
    }

    void focusDisplayChangesApplyAtOnceWhileFocusFramesShow()
    {
        form_.reset(vcl::CreateForm<TFormGUIOptions>());
        // Without FocusLive the edit changes only the form, and the option keeps its default of
        // 100.
        form_->EDFVMin.SetValue(150);
        QCOMPARE(GlobalOptions.CameraImage.FocusVMin, 100);
        form_->FocusLive = true;
        // With FocusLive set, the change is in the options before any OK. The palette chosen below
        // takes the same path.
        form_->EDFVMin.SetValue(300);
        QCOMPARE(GlobalOptions.CameraImage.FocusVMin, 300);
        ChooseItem(form_->CBFVisuPalette, 4);
        QCOMPARE(GlobalOptions.CameraImage.FocusVPalette, 4);
        // The other sections wait for OK.
        form_->EdVMin.SetValue(1234);
        QCOMPARE(GlobalOptions.CameraImage.VMin, 200);
    }

    void theDefaultButtons()
    {
        // All six options are set to the opposite of what the buttons give, so each check below
        // can only pass through a button.
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedASCOM = true;
        GlobalOptions.Camera.ShowTemperatureAlways = true;
        GlobalOptions.Camera.MultiThreadedMode = 2;
        GlobalOptions.Camera.WriteHeaderTemperature = false;
        GlobalOptions.Camera.WriteHeaderAirmass = true;
        form_.reset(vcl::CreateForm<TFormGUIOptions>());
        form_->ButDefaultValues1.Click();
        QVERIFY(form_->CBMTCamera.Checked());
        QVERIFY(form_->CBMTGuider.Checked());
        QVERIFY(form_->CBMTAscomGuider.Checked());
        // Not one of the boxes that the button checks: the background default leaves the ASCOM
        // camera off while its three neighbours are on.
        QVERIFY(!form_->CBMTAscomCamera.Checked());
        QVERIFY(!form_->CBShowTemp.Checked());
        QCOMPARE(form_->CBMTMode.ItemIndex(), 0);
        form_->ButDefaultValues2.Click();
        QVERIFY(form_->CBTempCCD.Checked());
        QVERIFY(!form_->CBAirmass.Checked());
        // Only the form changed.
        QVERIFY(!GlobalOptions.Camera.MultiThreadedCCD);
        // The option and the box now disagree, so the box can only become checked again by being
        // read from the options.
        GlobalOptions.Camera.MultiThreadedCCD = true;
        form_->CBMTCamera.SetChecked(false);
        form_->UpdateGUIControlInBackground();
        QVERIFY(form_->CBMTCamera.Checked());
    }

private:
    // Declared after form_ and so destroyed before it, like the clock and the recorder below;
    // cleanup therefore has to destroy the form while they still exist.
    QTemporaryDir config_;
    platform::TManualClock clock_{500000};
    std::unique_ptr<vcl::TRecordingUiServices> ui_;
};

} // namespace

// As the test class is declared in this .cpp, its .moc file is included behind it.
ORVETICA_GUI_TEST_MAIN(TestFormGUIOptions)
#include "tst_FormGUIOptions.moc"
