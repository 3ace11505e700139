#include "gui/support/GuiTestMain.h"

#include "gui/support/CameraWindowFixture.h"

#include "core/support/RecordingTelescope.h"

#include "app/startup/TDeviceBridge.h"
#include "devices/TelescopeProtocols.h"
#include "devicewindows/IDeviceBridge.h"
#include "devicewindows/IFormScript.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/fGUITelescope.h"
#include "script/BuiltinRegistry.h"
#include "script/fScript.h"
#include "vcl/TTimer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ov;

namespace {

// A mount that takes a GOTO and then falls silent: it never says whether it
// still slews nor where it points.
class TSilentMount final : public test::TRecordingTelescope
{
public:
    std::optional<bool> ReadSlewing() override { return std::nullopt; }
};

// The service object whose "Script" box, while open, lets the program's
// event loop run on as a real box's does: the window's timer ticks and the
// posted events are handled before the user answers.
class TBoxWithEventLoop final : public vcl::TRecordingUiServices
{
public:
    int32_t MessageBox(const std::string& caption, const std::string& text, uint32_t flags) override
    {
        const int32_t answer = TRecordingUiServices::MessageBox(caption, text, flags);
        if (caption == "Script")
            for (int32_t turn = 0; turn < 5; ++turn) {
                vcl::AdvanceTimers(TScriptRunControl::kTimerMs);
                QCoreApplication::processEvents();
            }
        return answer;
    }
};

// The script window on the camera window's telescope window: a slew whose
// mount went silent stops the script, and nothing after its wait runs
// while the box says so.
class TestScriptDeviceFailure : public QObject
{
    Q_OBJECT

    static constexpr int32_t kRecordingItem = 13; // no driver of its own here

    test::TCameraWindowFixture fixture_;
    TBoxWithEventLoop ui_;
    QTemporaryDir folder_;
    TSilentMount* mount_ = nullptr;

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        fixture_.Init();
        GlobalOptions.ConfigFolderCache = folder_.path().toStdString() + "/";
        qputenv("ORVETICA_USER_DIR", folder_.path().toUtf8());
        vcl::SetUiServices(&ui_);
        SetScriptBuiltins(nullptr);
        InstallDeviceBridge();
        MainProtocols()[kRecordingItem].Create = [this](const TTelescopeDriverContext&) {
            auto mount = std::make_unique<TSilentMount>();
            mount->Capabilities = (1u << CanGoto) | (1u << CanReadCoordinates);
            mount->ReadResult = false;
            mount_ = mount.get();
            return mount;
        };
        // The user's choice on the telescope window's setup page.
        TFormGUITelescope* telescope = fixture_.Camera->Telescope();
        QVERIFY(telescope != nullptr);
        telescope->CBProtocolA.SetItemIndex(kRecordingItem);
        telescope->CBProtocolB.SetItemIndex(GuideProtocolSameAsMain);
        InstallScriptWindow();
        ShowScriptWindow(nullptr, false);
        QVERIFY(ScriptWindow() != nullptr);
    }
    void cleanup()
    {
        DestroyScriptWindow();
        ScriptWindowShower() = nullptr;
        SetDeviceBridge(nullptr);
        fixture_.Cleanup();
        MainProtocols()[kRecordingItem].Create = {};
        mount_ = nullptr;
    }

    void aSilentMountStopsTheScriptBeforeItsBox()
    {
        TFormScript& form = *ScriptWindow();
        form.MemoSource->setText("telescope.connect()\r\n"
                                 "x = telescope.goto(6, 21)\r\n"
                                 "telescope.wait()\r\n"
                                 "print \"next line\"\r\n"
                                 "x = telescope.goto(7, 30)\r\n");
        form.ButRunClick();
        QTRY_COMPARE(ScriptExecutorState(), kScriptStateWaitsTelescope);
        QVERIFY(mount_ != nullptr);
        const std::vector<std::string> sent = mount_->Calls;
        QCOMPARE(std::count_if(sent.begin(), sent.end(),
                               [](const std::string& call) { return call.starts_with("Goto"); }),
                 1);
        // The telescope window's status timer gives the slew up once the
        // mount has said nothing for too long.
        for (int32_t turn = 0; turn < 300 && ui_.Boxes.empty(); ++turn) {
            vcl::AdvanceTimers(TScriptRunControl::kTimerMs);
            QCoreApplication::processEvents();
        }
        QCOMPARE(ui_.Boxes.size(), size_t(1));
        QCOMPARE(ui_.Boxes[0].Caption, std::string("Script"));
        QCOMPARE(ui_.Boxes[0].Text, std::string("Telescope not responding"));
        QCOMPARE(form.Text(), std::string("Telescope not responding"));
        QCOMPARE(mount_->Calls, sent);
        QVERIFY(!form.IsBusy());
        QVERIFY(form.ButRun->isEnabled());
        QVERIFY(!form.ButStop->isEnabled());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestScriptDeviceFailure)
#include "tst_ScriptDeviceFailure.moc"
