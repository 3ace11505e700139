/*
 * Checks the main window's plug-in menu against a temporary program folder that holds either no
 * plug-ins or two fake ones. Plug-in files have to be in the folder before the main window is
 * built, so a test calls AddPlugin first and MakeMainForm second. Message boxes land in the
 * recording UI services, and calls into a fake plug-in are read back from its log by the number in
 * the menu item's Tag. The clock, timers and UI services are installed globally in init and taken
 * out again in cleanup.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/mainwindow/MainForm.h"
#include "app/plugins/ImagePlugins.h"
#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "plugins/FakeImagePluginLog.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TTimer.h"
#include "vcl/UiServices.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>

using namespace ov;
using namespace ov::vcl;

namespace {

// The main window's plug-in menu over a program folder of test plug-ins.
class TestPluginMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<TRecordingUiServices> ui_;
    std::unique_ptr<TMainForm> main_;
    platform::TManualClock clock_{10000};

    // A failed QVERIFY here returns from this helper only: the test is marked as failed, but its
    // body still runs on.
    void AddPlugin(const char* built, const QString& name)
    {
        const QString copy = program_->path() + "/" + name;
        QVERIFY(QFile::copy(built, copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void MakeMainForm()
    {
        // The folder is set after init has reset the options, and it ends with a slash, unlike
        // QTemporaryDir::path().
        GlobalOptions.ProgramFolder = program_->path().toStdString() + "/";
        main_.reset(CreateForm<TMainForm>());
        main_->Show();
        QApplication::processEvents();
    }

private slots:
    void init()
    {
        config_ = std::make_unique<QTemporaryDir>();
        program_ = std::make_unique<QTemporaryDir>();
        qputenv("ORVETICA_CONFIG_DIR", config_->path().toUtf8());
        ResetGlobalOptions();
        GlobalOptions.InitRuntime();
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        SetManualTimers(&clock_);
        InitializeCommands();
    }
    void cleanup()
    {
        // The window goes first, while the commands, timers, clock and UI services it was built on
        // are still in place.
        main_.reset();
        FinalizeCommands();
        SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        SetUiServices(nullptr);
    }

    void aFolderWithoutPluginsLeavesTheCameraItemAlone()
    {
        MakeMainForm();
        TMenuItem& menu = main_->Item("Plugin2");
        // Three items are there without any plug-in, so the first added one comes at index 3.
        QCOMPARE(menu.Count(), 3);
        QVERIFY(menu.Items(0)->Visible());
        QVERIFY(!main_->Item("CameraControl6").Visible());
        QVERIFY(!main_->Item("NPlugin").Visible());
        main_->Item("CameraControl6").Click();
        QCOMPARE(static_cast<int>(ui_->Boxes.size()), 1);
        QCOMPARE(ui_->Boxes[0].Text, std::string("Camera control plug-in not installed"));
    }

    void pluginsGetItemsAndFinaliseWhenTheWindowCloses()
    {
        AddPlugin(ORVETICA_TEST_FAKE_IMAGE_DIALOG, "p64i_dialog.so");
        AddPlugin(ORVETICA_TEST_FAKE_IMAGE_ACTIVATE, "p64imarlisk.so");
        MakeMainForm();
        TMenuItem& menu = main_->Item("Plugin2");
        // Two plug-ins are copied but only one item is added: p64i_dialog.so makes the fourth,
        // while p64imarlisk.so is reached through CameraControl6, whose Tag becomes non-zero.
        QCOMPARE(menu.Count(), 4);
        QVERIFY(main_->Item("NPlugin").Visible());
        QVERIFY(!main_->Item("CameraControl6").Visible());
        QVERIFY(main_->Item("CameraControl6").Tag != 0);
        TMenuItem& item = *menu.Items(3);
        QCOMPARE(item.Caption(), QString("Fake plug-in "));
        QCOMPARE(item.Hint(), QString("Does what the test asks <p64i_dialog.so>"));
        // Copied out because the log is read again after the window has closed.
        const int32_t module = item.Tag;
        QVERIFY(test::FakeImagePluginCalls(module).starts_with("init(" + std::to_string(main_->winId()) +
                                                               ",0,0)"));
        // Chosen without an image: the message, and the plug-in is not called.
        item.Click();
        QCOMPARE(static_cast<int>(ui_->Boxes.size()), 1);
        QCOMPARE(ui_->Boxes[0].Caption, std::string("Fake plug-in "));
        // The maker's camera plug-in runs from its hidden item.
        main_->Item("CameraControl6").Click();
        QVERIFY(test::FakeImagePluginCalls(main_->Item("CameraControl6").Tag).find("activate(0,0)") !=
                std::string::npos);
        // The window handle is also taken before closing, to compare with the one passed to
        // finalize.
        const std::string handle = std::to_string(main_->winId());
        main_->close();
        // Finalize has to be the last call in the log; the second argument prints the whole log on
        // failure.
        QVERIFY2(test::FakeImagePluginCalls(module).ends_with("finalize(" + handle + ")"),
                 test::FakeImagePluginCalls(module).c_str());
    }
};

} // namespace

ORVETICA_GUI_TEST_MAIN(TestPluginMenu)
#include "tst_PluginMenu.moc"
