/*
 * Checks the filter wheel window together with the camera window that owns it. init() creates the
 * camera window through its maker and takes the wheel from it, with a simulated wheel as the
 * starting model. The tests pick models, edit filter names, connect and click filter rows, then
 * look at widget colours, the global options, the message bus and the engine's position. One test
 * runs against a local Alpaca server that answers slowly, to show that the event loop keeps
 * turning during long calls.
 */
#include "gui/support/GuiTestMain.h"

#include "gui/support/EventLoopWatch.h"

#include "core/devices/FakeAlpacaServer.h"

#include "base/options/TOVOptions.h"
#include "devices/AscomDriver.h"
#include "devices/LongCallWindow.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/fGUIMain.h"
#include "devicewindows/fGUISeq.h"
#include "devicewindows/fGUIWheel.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "vcl/ControlColors.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <vector>

using namespace ov;

namespace {

class TestFormGUIWheel : public QObject
{
    Q_OBJECT

    TFormGUIMain* camera_ = nullptr;
    // Belongs to the camera window and is never deleted here; cleanup() checks that it went away
    // together with its owner.
    TFormGUIWheel* form_ = nullptr;

    // Rows count from 1 as on the buttons, the arrays from 0. A row is grey only when button text,
    // edit text and edit background all have the disabled colours.
    bool RowGreyed(int32_t n) const
    {
        const size_t k = static_cast<size_t>(n - 1);
        return vcl::ControlFontColor(*form_->Buttons[k]) == vcl::clGrayText &&
               vcl::ControlFontColor(*form_->Edits[k]) == vcl::clGrayText &&
               vcl::ControlColor(*form_->Edits[k]) == vcl::clBtnFace;
    }
    // Looks at button text and edit background only, so it is not the exact opposite of
    // RowGreyed(): a row with mixed colours is neither.
    bool RowBright(int32_t n) const
    {
        const size_t k = static_cast<size_t>(n - 1);
        return vcl::ControlFontColor(*form_->Buttons[k]) == vcl::clWindowText &&
               vcl::ControlColor(*form_->Edits[k]) == vcl::clWindow;
    }

private slots:
    void init()
    {
        ResetGlobalOptions();
        ResetSimuCCDs(7);
        vcl::SetUiServices(&ui_);
        platform::SetClock(&clock_);
        vcl::SetManualTimers(&clock_);
        GlobalOptions.Camera.MultiThreadedCCD = false;
        GlobalOptions.Camera.MultiThreadedGUD = false;
        // Installing only sets the maker; the call on the next line creates the window. The cast
        // is needed because FormGUIMain() does not return the concrete form type.
        InstallFormGUIMain();
        FormGUIMainMaker()();
        camera_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera_ != nullptr);
        form_ = camera_->Wheel();
        QVERIFY(form_ != nullptr);
    }
    void cleanup()
    {
        // Repeated here because a failed check leaves the slow-wheel test early, before its own
        // reset, and the wait would then stay installed for later tests.
        SetLongCallWait({});
        delete camera_;
        camera_ = nullptr;
        form_ = nullptr;
        QVERIFY(FormGUIWheel() == nullptr);
        FormGUIMainMaker() = nullptr;
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    void theSetupPageFollowsTheModel()
    {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Filter wheel"));
        QVERIFY(FormGUIWheel() == &form_->Engine());
        QCOMPARE(form_->PCWheel.currentWidget(), &form_->TSSetup);
        // Lists count from 0 while their captions count from 1: port item 23 is "COM 24", button
        // 11 shows "12", and edit 7 holds the name of filter 8.
        QCOMPARE(form_->CBModel.ItemCount(), 11);
        QCOMPARE(form_->CBModel.ItemIndex(), FilterWheelModelSimulator);
        QCOMPARE(form_->CBModel.Item(10), QStringLiteral("SBIG CFW10 Serial port"));
        QCOMPARE(form_->CBComPort.ItemCount(), 24);
        QCOMPARE(form_->CBComPort.Item(23), QStringLiteral("COM 24"));
        QCOMPARE(form_->EdFilters.value(), 5);
        QCOMPARE(form_->Edits[7]->Text(), QStringLiteral("C-Cyan"));
        QCOMPARE(form_->Buttons[11]->Text(), QStringLiteral("12"));
        QVERIFY(!form_->ButDisconnect.isEnabled());
        QVERIFY(form_->ButConnect.isEnabled());
        // The simulator uses no serial port, so the port box has the disabled background until a
        // model that needs it is chosen.
        QCOMPARE(vcl::ControlColor(form_->CBComPort), vcl::clBtnFace);
        QVERIFY(!form_->ButHomeyer.isVisibleTo(form_));
        QVERIFY(!form_->CBFirstDevice.isVisibleTo(form_));
        QVERIFY(!form_->CBAscomChooser.isVisibleTo(form_));
        QVERIFY(RowGreyed(1));

        form_->CBModel.SetItemIndex(FilterWheelModelHomeyer);
        // The test runs the change handler itself after setting the index, and does so for every
        // model it selects.
        form_->CBModelChange();
        QCOMPARE(vcl::ControlColor(form_->CBComPort), vcl::clWindow);
        QVERIFY(form_->ButHomeyer.isVisibleTo(form_));
        QVERIFY(form_->EDHomeyer.isVisibleTo(form_));
        QCOMPARE(form_->Engine().Model, FilterWheelModelHomeyer);

        // The Starlight layout lifts this box by an eighteenth of the window height in whole
        // pixels, so a height of 360 would give 20. Choosing the ASCOM model afterwards must bring
        // it back to the same place, which shows that the shift does not add up.
        const int top = form_->CBCommandSameFilter.y();
        form_->CBModel.SetItemIndex(FilterWheelModelStarlight);
        form_->CBModelChange();
        QVERIFY(form_->CBRotateSameDirection.isVisibleTo(form_));
        QVERIFY(form_->CBFirstDevice.isVisibleTo(form_));
        QVERIFY(!form_->ButHomeyer.isVisibleTo(form_));
        QCOMPARE(form_->CBCommandSameFilter.y(), top - form_->height() / 18);

        GlobalOptions.FilterWheel.AscomName = "Alpaca.filterwheel.0@127.0.0.1:11111";
        form_->CBModel.SetItemIndex(FilterWheelModelAscom);
        form_->CBModelChange();
        QCOMPARE(form_->CBCommandSameFilter.y(), top);
        QVERIFY(form_->CBAscomChooser.isVisibleTo(form_));
        QVERIFY(form_->ButAscom.isVisibleTo(form_));
        QCOMPARE(form_->GBHardware.Text(), QStringLiteral("Options"));
        // With the chooser off, the device name is used directly and appears in the group caption,
        // followed by a space that is part of the expected text.
        form_->CBAscomChooser.SetChecked(false);
        QCOMPARE(form_->GBHardware.Text(), QStringLiteral("Options - Alpaca.filterwheel.0@127.0.0.1:11111 "));
        QVERIFY(!form_->Engine().AscomChooser);
    }

    void theWheelButtonShowsTheWindowAndLetsEditsThrough()
    {
        // Before the camera window has shown it, edits stay in the window.
        form_->Edits[0]->SetText("L-Luminance");
        form_->EdFilters.setValue(8);
        QCOMPARE(GlobalOptions.FilterWheel.FN1, std::string("R-Red"));
        QCOMPARE(GlobalOptions.FilterWheel.FilterCount, 5);

        // This click opens the link to the options. The name typed into row 1 beforehand is not
        // lost: it is in FN1 by the time row 2 has been edited.
        camera_->ButWheel.Click();
        QVERIFY(form_->isVisible());
        QVERIFY(form_->Engine().SettingsLoaded);
        QCOMPARE(form_->CBModel.Item(0), QStringLiteral("Controlled by camera driver"));
        QCOMPARE(form_->pos(), camera_->pos() + QPoint(60, 80));

        form_->Edits[1]->SetText("V-Visual");
        form_->EdFilters.setValue(7);
        QCOMPARE(GlobalOptions.FilterWheel.FN1, std::string("L-Luminance"));
        QCOMPARE(GlobalOptions.FilterWheel.FN2, std::string("V-Visual"));
        QCOMPARE(GlobalOptions.FilterWheel.FilterCount, 7);

        // Turning the page tells the sequencer to take the new names.
        QVERIFY(FormGUISeq() != nullptr);
        // Edits only mark the names as changed; leaving the setup page passes them on. The
        // sequencer's frame type list must then hold the new name and the mark must be gone.
        form_->PCWheel.setCurrentWidget(&form_->TSFilters);
        const vcl::TComboBox& frameTypes = *FormGUISeq()->CBF[0];
        bool listed = false;
        for (int32_t i = 0; i < frameTypes.ItemCount(); ++i)
            listed = listed || frameTypes.Item(i) == QStringLiteral("L-Luminance");
        QVERIFY(listed);
        QVERIFY(!form_->Engine().NamesChanged);
    }

    // Five filters are configured, so after connecting rows 1 to 5 can be used and the rest stay
    // grey. The click on row 6 leaves the position at 0 and adds nothing to either list, while the
    // click on row 3 moves the wheel.
    void greyedRowsIgnoreClicksAndTheBusHearsTheMoves()
    {
        std::vector<std::pair<int32_t, int32_t>> heard;
        const int32_t receiver = platform::AddMessageReceiver(
            "OV30FW", [&heard](int32_t w, int32_t l) { heard.emplace_back(w, l); });
        std::vector<int32_t> told;
        form_->Engine().OnChange = [&told](int32_t code) { told.push_back(code); };

        form_->ButConnect.Click();
        QVERIFY(form_->Engine().IsConnected());
        QVERIFY(!form_->ButConnect.isEnabled());
        QVERIFY(form_->ButDisconnect.isEnabled());
        QVERIFY(RowBright(5));
        QVERIFY(RowGreyed(6));
        QVERIFY(RowGreyed(12));

        form_->Buttons[5]->Click();
        QCOMPARE(form_->Engine().GetPosition(), 0);
        form_->Buttons[2]->Click();
        QCOMPARE(form_->Engine().GetPosition(), 3);
        QCOMPARE(form_->Engine().CurrentFilterName(), std::string("B-BLUE"));
        QCOMPARE(ui_.Cursors.size() >= 2, true);

        form_->ButDisconnect.Click();
        QVERIFY(RowGreyed(1));
        QVERIFY(form_->ButConnect.isEnabled());
        platform::RemoveMessageReceiver(receiver);
        // In order: the connect with the filter count 5, the move with the new position 3, and the
        // disconnect. The engine's own callback gets 0, 3 and 0 for the same steps.
        QCOMPARE(heard, (std::vector<std::pair<int32_t, int32_t>>{{64, 5}, {3, 0}, {65, 0}}));
        QCOMPARE(told, (std::vector<int32_t>{0, 3, 0}));
    }

    // An Alpaca wheel that takes 1.2 s for every call: its connect, a
    // filter's move and its disconnect wait for it while the event loop goes
    // on through each answer; the move reaches the wheel once.
    void aSlowAlpacaWheelHoldsNoWindow()
    {
        // Installs the wait that lets events run during a long device call. Without it the clicks
        // below would block the loop for the whole stall.
        InstallLongCallWait();
        test::TFakeAlpacaServer server;
        server.SetValue("Position", "0");
        GlobalOptions.FilterWheel.AscomName = server.ProgId(0, "filterwheel");
        form_->CBModel.SetItemIndex(FilterWheelModelAscom);
        form_->CBModelChange();
        form_->CBAscomChooser.SetChecked(false);
        server.StallMs = 1200;
        // The stalls are switched on only after the model has been chosen, so the slow answers
        // fall on connect, move and disconnect.
        server.SetFault("Connected", test::TFakeAlpacaServer::TFault::Stall);
        server.SetFault("Position", test::TFakeAlpacaServer::TFault::Stall);
        // Must exist before the first click, because it can only judge stalls that happen while it
        // is watching.
        test::TEventLoopWatch watch;
        QTest::mouseClick(&form_->ButConnect, Qt::LeftButton);
        QVERIFY(form_->Engine().IsConnected());
        QTest::mouseClick(form_->Buttons[2].get(), Qt::LeftButton);
        QTest::mouseClick(&form_->ButDisconnect, Qt::LeftButton);
        QVERIFY(!form_->Engine().IsConnected());
        SetLongCallWait({});
        int32_t moves = 0;
        // Only writes count. Reads of the position go to the same member and may be repeated, but
        // a second PUT would mean that the move was sent twice.
        for (const test::TFakeAlpacaServer::TRequest& request : server.Requests())
            moves += request.Method == "PUT" && request.Member == "position" ? 1 : 0;
        QCOMPARE(moves, 1);
        // The connect's and the disconnect's writes and the move at least.
        QVERIFY2(server.Stalls().size() >= 3, qPrintable(QString::number(server.Stalls().size())));
        // Returns a description of the stalls during which the loop did not turn; an empty text
        // means it went on through all of them, and anything else becomes the failure message.
        const QString still = watch.StoodStillThrough(server.Stalls());
        QVERIFY2(still.isEmpty(), qPrintable(still));
    }

    void theCameraWheelNeedsTheCamera()
    {
        form_->CBModel.SetItemIndex(FilterWheelModelCamera);
        form_->CBModelChange();
        form_->ButConnect.Click();
        QVERIFY(!form_->Engine().IsConnected());
        QCOMPARE(ui_.Boxes.size(), size_t(1));
        QCOMPARE(ui_.Boxes[0].Text,
                 std::string("Camera not connected.\rConnection is required for integrated filter wheel."));
        // The chosen model is stored although the connect was refused.
        QCOMPARE(GlobalOptions.FilterWheel.Protocol, FilterWheelModelCamera);
    }

private:
    // Shared by all tests of the object and not emptied in init(), so a message box shown in an
    // earlier test would count in a later check of the number of boxes.
    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{1000};
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUIWheel)
#include "tst_FormGUIWheel.moc"
