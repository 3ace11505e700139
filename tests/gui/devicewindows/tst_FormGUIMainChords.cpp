#include "gui/support/GuiTestMain.h"

#include "core/devices/FakeGuidingServer.h"

#include "base/options/TOVOptions.h"
#include "devices/TPHD2.h"
#include "devices/TSimuCCD.h"
#include "devicewindows/IFormGUICenter.h"
#include "devicewindows/fGUIFocuser.h"
#include "devicewindows/fGUIMain.h"
#include "platform/Clock.h"
#include "vcl/FormRegistry.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"

#include <QAbstractButton>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

using namespace ov;

namespace {

// The centring window as the camera window drives it.
class TRecordingCenterWindow : public IFormGUICenter
{
public:
    void ResetStop() override {}
    void CopyBinnings(const std::vector<std::string>&) override {}
    void StartAuto() override { ++AutoRuns; }
    void StartManual() override { ++ManualRuns; }
    int32_t AutoRuns = 0;
    int32_t ManualRuns = 0;
};

// Something answers on the guiding program's port.
bool GuidingPortTaken()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(TPHD2::DefaultPort);
    const bool taken = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return taken;
}

// The diagnostic chords of the camera window, pressed on the real window.
class TestFormGUIMainChords : public QObject
{
    Q_OBJECT

    vcl::TRecordingUiServices ui_;
    platform::TManualClock clock_{100000};
    TFormGUIMain* form_ = nullptr;
    std::optional<QByteArray> savedLanguage_;

    void Hold(int32_t key, bool down) { ui_.SetKeyDown(key, down); }
    void ClickWith(QAbstractButton& button, int32_t key, Qt::KeyboardModifiers modifiers)
    {
        Hold(key, true);
        QTest::mouseClick(&button, Qt::LeftButton, modifiers);
        Hold(key, false);
    }
    void Language(const char* value) { qputenv("LC_ALL", value); }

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
        if (qEnvironmentVariableIsSet("LC_ALL")) savedLanguage_ = qgetenv("LC_ALL");
        InstallFormGUIMain();
        FormGUIMainMaker()();
        form_ = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(form_ != nullptr);
    }
    void cleanup()
    {
        SetFormGUICenter(nullptr);
        delete form_;
        form_ = nullptr;
        FormGUIMainMaker() = nullptr;
        if (savedLanguage_)
            qputenv("LC_ALL", *savedLanguage_);
        else
            qunsetenv("LC_ALL");
        savedLanguage_.reset();
        vcl::SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        vcl::SetUiServices(nullptr);
        ResetSimuCCDs(0);
        ResetGlobalOptions();
    }

    // With the debug switch, Shift on SETUP loads the in-process entry's
    // plug-in in the plug-in host (none here: it cannot be loaded); without
    // Shift, or without the switch, the entry loads in process.
    void shiftOnSetupTriesTheHostedVariant()
    {
        const std::string hosted = "d_simulator.so";
        const std::string inProcess = "d64_simulator.so";
        GlobalOptions.DebugSwitch = true;
        ClickWith(form_->ButSetupCCD, vcl::VK_SHIFT, Qt::ShiftModifier);
        QVERIFY(!form_->CameraConnected());
        QCOMPARE(ui_.Boxes.size(), size_t(1));
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Error"));
        QCOMPARE(ui_.Boxes[0].Text, "Cannot load driver: " + hosted);
        QTest::mouseClick(&form_->ButSetupCCD, Qt::LeftButton);
        QVERIFY(form_->CameraConnected());
        QCOMPARE(form_->MainCamera().DriverFileName(), inProcess);

        GlobalOptions.DebugSwitch = false;
        form_->MainCamera().Disconnect();
        ClickWith(form_->ButSetupCCD, vcl::VK_SHIFT, Qt::ShiftModifier);
        QVERIFY(form_->CameraConnected());
        QCOMPARE(form_->MainCamera().DriverFileName(), inProcess);
        QCOMPARE(ui_.Boxes.size(), size_t(1));
    }

    // Shift on Focuser asks the guiding program for a dither and tells the
    // answer in the caption; Ctrl tells whether it has settled since. No
    // focuser window opens.
    void focuserWithShiftOrCtrlTalksToTheGuidingProgram()
    {
        test::TFakeGuidingServer server(TPHD2::DefaultPort);
        if (!server.Listening()) QSKIP("the guiding program's port is in use");
        server.SetHandler([](const std::string& request) -> std::vector<std::string> {
            const size_t at = request.find("\"id\": ");
            const std::string id = request.substr(at + 6, request.find('}', at) - at - 6);
            return {R"({"jsonrpc":"2.0","result":0,"id":)" + id + "}"};
        });
        GlobalOptions.DebugSwitch = true;
        ClickWith(form_->ButFoc, vcl::VK_SHIFT, Qt::ShiftModifier);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Dither sent: True"));
        QVERIFY(!server.Requests().empty());
        QVERIFY(server.Requests().back().find("\"dither\"") != std::string::npos);
        ClickWith(form_->ButFoc, vcl::VK_CONTROL, Qt::ControlModifier);
        QCOMPARE(form_->windowTitle(), QStringLiteral("False"));
        server.Push("{\"Event\":\"SettleDone\",\"Status\":0}\r\n");
        server.Flush();
        clock_.AdvanceMs(400);
        ClickWith(form_->ButFoc, vcl::VK_CONTROL, Qt::ControlModifier);
        QCOMPARE(form_->windowTitle(), QStringLiteral("True"));
        QVERIFY(vcl::FindForm<TFormGUIFocuser>() == nullptr);

        // Without the switch the button opens the focuser window.
        GlobalOptions.DebugSwitch = false;
        ClickWith(form_->ButFoc, vcl::VK_SHIFT, Qt::ShiftModifier);
        QVERIFY(vcl::FindForm<TFormGUIFocuser>() != nullptr);
        QCOMPARE(form_->windowTitle(), QStringLiteral("True"));
    }

    void focuserWithShiftFindsNoGuidingProgram()
    {
        if (GuidingPortTaken()) QSKIP("something answers on the guiding program's port");
        GlobalOptions.DebugSwitch = true;
        ClickWith(form_->ButFoc, vcl::VK_SHIFT, Qt::ShiftModifier);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Not found"));
        QVERIFY(vcl::FindForm<TFormGUIFocuser>() == nullptr);
    }

    // With the debug switch on, on an Italian system a middle press with
    // Ctrl on the main camera's label shows the free memory in MB; with Shift
    // too it asks for a plate solve of the last image. Without the switch,
    // elsewhere, or with another button, nothing.
    void middlePressOnTheMainCameraLabel()
    {
        const QString caption = form_->windowTitle();
        Language("it_IT.UTF-8");
        QTest::mousePress(&form_->LabSetupCCD, Qt::MiddleButton, Qt::ControlModifier);
        QTest::mousePress(&form_->LabSetupCCD, Qt::MiddleButton, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form_->windowTitle(), caption);
        QVERIFY(!form_->Engine().PlateSolvePending);
        GlobalOptions.DebugSwitch = true;
        Language("en_GB.UTF-8");
        QTest::mousePress(&form_->LabSetupCCD, Qt::MiddleButton, Qt::ControlModifier);
        QCOMPARE(form_->windowTitle(), caption);

        Language("it_IT.UTF-8");
        QTest::mousePress(&form_->LabSetupCCD, Qt::LeftButton, Qt::ControlModifier);
        QTest::mousePress(&form_->LabSetupCCD, Qt::MiddleButton, Qt::NoModifier);
        QCOMPARE(form_->windowTitle(), caption);
        QVERIFY(!form_->Engine().PlateSolvePending);
        QTest::mousePress(&form_->LabSetupCCD, Qt::MiddleButton, Qt::ControlModifier);
        bool number = false;
        QVERIFY(form_->windowTitle().toInt(&number) > 0 && number);
        QVERIFY(!form_->Engine().PlateSolvePending);
        QTest::mousePress(&form_->LabSetupCCD, Qt::MiddleButton, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(form_->Engine().PlateSolvePending);
        GlobalOptions.DebugSwitch = false;
    }

    // With the debug switch on, Ctrl+Shift and a middle press on the guide
    // camera's label start a manual centering run (which slews the mount)
    // with the window's own exposure, binning and no target; without the
    // switch nothing starts.
    void middlePressOnTheGuideCameraLabelStartsCentering()
    {
        TRecordingCenterWindow center;
        center.Exposure = 7.0;
        center.BinningIndex = 2;
        SetFormGUICenter(&center);
        Language("it_IT.UTF-8");
        QTest::mousePress(&form_->LabSetupGUD, Qt::MiddleButton, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(center.ManualRuns, 0);
        GlobalOptions.DebugSwitch = true;
        QTest::mousePress(&form_->LabSetupGUD, Qt::MiddleButton, Qt::ControlModifier);
        QCOMPARE(center.ManualRuns, 0);
        QTest::mousePress(&form_->LabSetupGUD, Qt::MiddleButton, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(center.ManualRuns, 1);
        QCOMPARE(center.AutoRuns, 0);
        QCOMPARE(center.Exposure, 7.0);
        QCOMPARE(center.BinningIndex, 2);
        QVERIFY(center.TargetRa < 0 && center.TargetDec < 0);
        Language("en_US.UTF-8");
        QTest::mousePress(&form_->LabSetupGUD, Qt::MiddleButton, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(center.ManualRuns, 1);
        GlobalOptions.DebugSwitch = false;
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestFormGUIMainChords)
#include "tst_FormGUIMainChords.moc"
