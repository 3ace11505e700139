/*
 * Drives the telescope window through its own widgets against recording drivers and checks the
 * exact list of calls those drivers receive. init() puts recording factories behind one main and
 * one guide protocol, sets the move options and then shows the window, while ConnectFakes() makes
 * the connection that builds the drivers. The tests then press buttons, send bus messages or call
 * the window's interface, and compare the recorded text. Clock, timers and UI services are
 * replaced as well, so cleanup() has to put everything back for the next test.
 */
#include "gui/support/GuiTestMain.h"

#include "base/options/TOVOptions.h"
#include "core/support/RecordingTelescope.h"
#include "core/support/ShownGuideWindow.h"
#include "devices/TTelescope.h"
#include "devices/TelescopeProtocols.h"
#include "devicewindows/fGUITelescope.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "ui/RadioGroups.h"
#include "vcl/KeyCodes.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace {

// "Interprocess communication" in both lists: items without a driver here.
constexpr int32_t kMovePageMain = 13;
constexpr int32_t kMovePageGuide = 8;

class TestFormGUITelescopeMoves : public QObject
{
    Q_OBJECT

    TFormGUITelescope* form_ = nullptr;
    // Both pointers only observe: the factories in init() fill them when the window connects and
    // hand the driver itself over as a unique_ptr. They are null before ConnectFakes() and must
    // not be used after cleanup().
    test::TRecordingTelescope* main_ = nullptr;
    test::TRecordingTelescope* guide_ = nullptr;
    // Copied into the guide driver at the moment the factory runs, so a test that wants other
    // capabilities has to set this before ConnectFakes().
    uint32_t guideCapabilities_ = 0;

    // Only the guide driver's list is emptied here. The main driver keeps its connect calls,
    // because one test checks them, and the others clear that list themselves.
    void ConnectFakes()
    {
        form_->CBProtocolA.SetItemIndex(kMovePageMain);
        form_->CBProtocolB.SetItemIndex(kMovePageGuide);
        form_->ButConnectClick(nullptr);
        QVERIFY(form_->IsConnected());
        guide_->Calls.clear();
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        // The factory captures this and stays in the protocol table beyond the test, which is why
        // cleanup() replaces it with an empty one.
        MainProtocols()[kMovePageMain].Create = [this](const TTelescopeDriverContext&) {
            auto driver = std::make_unique<test::TRecordingTelescope>();
            driver->Capabilities = (1u << CanGoto) | (1u << CanReadCoordinates) | (1u << CanChooseSpeed);
            main_ = driver.get();
            return driver;
        };
        GuideProtocols()[kMovePageGuide].Create = [this](const TTelescopeDriverContext&) {
            auto driver = std::make_unique<test::TRecordingTelescope>();
            driver->Capabilities = guideCapabilities_;
            guide_ = driver.get();
            return driver;
        };
        // Set before the window is created, since the move page takes its steps and its speed from
        // these options.
        GlobalOptions.Telescope.MoveSpeedIndex = 2;
        GlobalOptions.Telescope.MoveX = 2.0;
        GlobalOptions.Telescope.MoveY = 0.5;
        form_ = vcl::CreateForm<TFormGUITelescope>();
        form_->Show();
        form_->Engine().ShownOnce = true;
    }
    void cleanup()
    {
        // The window goes first, while the clock, the manual timers and the UI services it was
        // built with are still installed.
        delete form_;
        form_ = nullptr;
        MainProtocols()[kMovePageMain].Create = {};
        GuideProtocols()[kMovePageGuide].Create = {};
        main_ = nullptr;
        guide_ = nullptr;
        guideCapabilities_ = 0;
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void theMovePageFollowsTheConnection()
    {
        QVERIFY(!form_->ButN.isEnabled());
        QVERIFY(!form_->But_E.isEnabled());
        QVERIFY(!form_->ButStop.isEnabled());
        QCOMPARE(form_->EDMStepX.GetValue(), 2.0);
        QCOMPARE(GetRadioGroupValue(form_->GBMoveSpeed, 1), 2);
        ConnectFakes();
        QVERIFY(form_->ButN.isEnabled());
        QVERIFY(form_->But_E.isEnabled());
        QVERIFY(form_->GBMoveSpeed.isEnabled());
        // The speed index counts from 0 and the mount's rate from 1, so the stored index 2 arrives
        // as rate 3.
        QVERIFY(form_->CBMEmuGoto.isEnabled());
        // The stored speed goes to a mount that takes one.
        QCOMPARE(main_->Calls, (std::vector<std::string>{"Connect 1", "SetGuideRate 3"}));
        form_->ButDisconnectClick();
        QVERIFY(!form_->ButN.isEnabled());
    }

    // A press sends a move with duration -1, which has no end of its own; the release ends it with
    // StopAll. The list is not cleared between the two checks, so the second one also proves that
    // nothing else was sent in between.
    void aHeldDirectionButtonMovesUntilReleased()
    {
        ConnectFakes();
        form_->PageTele.setCurrentWidget(&form_->TSMove);
        main_->Calls.clear();
        QTest::mousePress(&form_->ButN, Qt::LeftButton);
        QCOMPARE(main_->Calls, (std::vector<std::string>{"MoveNorth -1"}));
        QTest::mouseRelease(&form_->ButN, Qt::LeftButton);
        QCOMPARE(main_->Calls, (std::vector<std::string>{"MoveNorth -1", "StopAll"}));
        // Another button moves nothing.
        main_->Calls.clear();
        QTest::mousePress(&form_->ButSW, Qt::RightButton);
        QTest::mouseRelease(&form_->ButSW, Qt::RightButton);
        QVERIFY(main_->Calls.empty());
        QVERIFY(guide_->Calls.empty());
    }

    void stepButtonsMoveForTheirSecondsOrEmulateAGoto()
    {
        ConnectFakes();
        main_->Calls.clear();
        // Steps are entered in seconds and sent in milliseconds: 3.0 becomes 3000. With Ctrl held
        // the north step of 0.5 s shrinks to an eighth, 500 / 8 = 62.5, and goes out as 62.
        form_->EDMStepX.SetValue(3.0);
        form_->But_E.Click();
        ui_.KeysDown.insert(vcl::VK_CONTROL);
        form_->But_N.Click();
        // The recorder is shared by all tests of this object, so a key left in the set would still
        // count as held in a later one.
        ui_.KeysDown.clear();
        QCOMPARE(main_->Calls, (std::vector<std::string>{"MoveEast 3000", "MoveNorth 62"}));
        QCOMPARE(GlobalOptions.Telescope.MoveX, 3.0);

        // With emulation on, the same step fields mean degrees and a step becomes a goto from the
        // cached position. North adds MoveY to the declination and leaves the right ascension
        // alone: 20.0 + 0.5 = 20.5.
        form_->CBMEmuGoto.SetChecked(true);
        QVERIFY(GlobalOptions.Telescope.MoveEmulateGoto);
        QVERIFY(!form_->GBEmuStep.isHidden());
        QVERIFY(form_->GBMoveSpeed.isHidden());
        QCOMPARE(form_->RGStep.Text(), QStringLiteral("Step (degrees)"));
        form_->Engine().CachedRA = 10.0;
        form_->Engine().CachedDec = 20.0;
        main_->Calls.clear();
        form_->But_N.Click();
        QCOMPARE(main_->Calls, (std::vector<std::string>{"Goto 10.000000 20.500000"}));
        form_->CBMEmuGoto.SetChecked(false);
        QCOMPARE(form_->RGStep.Text(), QStringLiteral("Step (seconds)"));
    }

    void speedFromScriptsShowsOnThePage()
    {
        ConnectFakes();
        main_->Calls.clear();
        // Scripts count speeds from 1, and a value above the range is cut to the top one: 7 comes
        // back as 4, ticks the button with index 3 and reaches the mount as rate 4.
        QCOMPARE(form_->SetMoveSpeed(7), 4);
        QCOMPARE(GetRadioGroupValue(form_->GBMoveSpeed, 1), 3);
        QCOMPARE(main_->Calls, (std::vector<std::string>{"SetGuideRate 4"}));
        // A separate guide port keeps its speed.
        form_->ResetSpeedIfShared();
        QCOMPARE(main_->Calls.size(), size_t{1});
    }

    void guidePulsesAndMovesReachTheGuidePort()
    {
        ConnectFakes();
        IFormGUITelescope& window = *FormGUITelescope();
        int32_t wait = -1;
        // Without a shown guide window the pulse is refused; the same call succeeds once one
        // exists.
        QVERIFY(!window.GuideRA(1.0, 0.0, wait));
        test::TShownGuideWindow guideWindow;
        QVERIFY(window.GuideRA(1.0, 0.0, wait));
        // The wait handed back is 100 ms longer than the pulse itself, 198 + 100 = 298.
        QCOMPARE(wait, 298);
        window.MoveDirection("s", 400, true);
        QCOMPARE(guide_->Calls, (std::vector<std::string>{"MoveWest 198 pulse", "MoveSouth 400 pulse"}));
    }

    void genericMessagesDitherAndAreAnswered()
    {
        ConnectFakes();
        main_->Calls.clear();
        GlobalOptions.Guide.DitherModeBlind = true;
        // The parameter carries 4 in its low byte, 2 in the next byte and bit 16 on top. Each code
        // gets exactly one answer, 170, yet the three messages together cause a single move of the
        // main mount.
        for (const int32_t code : {1, 2, 11}) {
            const std::vector<int32_t> answers =
                platform::BroadcastMessage("OV_GENERIC", code, 4 + 256 * 2 + 65536);
            QCOMPARE(answers, std::vector<int32_t>{170});
        }
        QCOMPARE(main_->Calls, (std::vector<std::string>{"MoveEast 40"}));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Dithering ..."));
    }

    void theAOPageStoresTheBumpSettings()
    {
        // The AO tab shows for a guide driver with this capability, and the factory reads the
        // value during the connect below.
        guideCapabilities_ = 1u << CanActiveOptics;
        ConnectFakes();
        QVERIFY(form_->PageTele.isTabVisible(form_->PageTele.indexOf(&form_->TSAO)));
        QVERIFY(!form_->EdBumpPerc.isEnabled() || !form_->CBBumpEnable.Checked());
        form_->CBBumpEnable.SetChecked(true);
        form_->EdBumpPerc.SetValue(80.0);
        form_->EdX2.SetValue(3.5);
        form_->CbInvY2.SetChecked(true);
        form_->RBBumpCableTel.SetChecked(true);
        // A reference, so the checks below read what the widgets have just stored in the global
        // options.
        const TGuideOptions& guide = GlobalOptions.Guide;
        QVERIFY(guide.EnableBump);
        QCOMPARE(guide.BumpPercent2, 80.0);
        QCOMPARE(guide.CalRA(true), 3.5);
        QVERIFY(guide.CalInvY(true));
        QVERIFY(GlobalOptions.Telescope.AOBumpMainConnection);

        // Loading the options back does not store them again.
        GlobalOptions.Guide.BumpPercent2 = 60.0;
        form_->ShowBumpOptions();
        QCOMPARE(form_->EdBumpPerc.GetValue(), 60.0);

        guide_->Calls.clear();
        form_->ButAOCenter.Click();
        QCOMPARE(guide_->Calls, (std::vector<std::string>{"AOCenter fast"}));

        // No guide window is open yet, so the click ends in a message box. The second click comes
        // after one has been shown and gets through to the slot.
        form_->ButCalibrateBumps.Click();
        QCOMPARE(ui_.Boxes.size(), size_t{1});
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Calibrate Bumps"));
        QCOMPARE(ui_.Boxes[0].Text, std::string("Please open the Guide Window"));
        test::TShownGuideWindow guideWindow;
        bool calibrating = false;
        // The flag is true only while the calibration runs, so it has to be sampled from inside
        // the slot; after the click it is already false again.
        TFormGUITelescope::CalibrateBumpsSlot() = [this, &calibrating] {
            calibrating = form_->Engine().BumpCalibrating;
        };
        form_->ButCalibrateBumps.Click();
        // The slot is static and the lambda refers to a local variable, so it must be emptied
        // before the test returns.
        TFormGUITelescope::CalibrateBumpsSlot() = {};
        QVERIFY(calibrating);
        QVERIFY(!form_->Engine().BumpCalibrating);
    }

private:
    // One clock and one recorder serve every test here, since Qt Test runs all slots on the same
    // object; init() installs them but does not reset them.
    platform::TManualClock clock_{300000};
    vcl::TRecordingUiServices ui_;
};

} // namespace

// The moc include has to follow because a Q_OBJECT class is defined in this source file and not in
// a header.
ORVETICA_GUI_TEST_MAIN(TestFormGUITelescopeMoves)
#include "tst_FormGUITelescopeMoves.moc"
