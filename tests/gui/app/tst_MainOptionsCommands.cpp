/*
 * Plays the user at the main window's menu items and checks what the commands leave behind in the
 * options, the menu checks and the options file. init builds a main window and an options form
 * over a temporary configuration directory, with a recording UI service and a manual clock.
 * Dialogs are answered by a modal hook, which a test must install before it clicks the menu item.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/dialogs/fAbout.h"
#include "app/dialogs/fDebugOpt.h"
#include "app/dialogs/fPref.h"
#include "app/mainwindow/MainForm.h"
#include "app/startup/SingleInstance.h"
#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "vcl/FormRegistry.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TForm.h"
#include "vcl/TTimer.h"
#include "vcl/UiServices.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>
#include <string>

using namespace ov;
using namespace ov::vcl;

// The main window's Options, Configure RAW and About commands.
class TestMainOptionsCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRecordingUiServices> ui_;
    std::unique_ptr<QTemporaryDir> config_;
    platform::TManualClock clock_{100000};
    std::unique_ptr<TFormOptions> options_;
    std::unique_ptr<TMainForm> main_;

private slots:
    void init()
    {
        config_ = std::make_unique<QTemporaryDir>();
        qputenv("ORVETICA_CONFIG_DIR", config_->path().toUtf8());
        qputenv("ORVETICA_USER_DIR", config_->path().toUtf8());
        ResetGlobalOptions();
        GlobalOptions.InitRuntime();
        ui_ = std::make_unique<TRecordingUiServices>();
        SetUiServices(ui_.get());
        platform::SetClock(&clock_);
        SetManualTimers(&clock_);
        InitializeCommands();
        InstanceMode = InstanceFirst;
        main_.reset(CreateForm<TMainForm>());
        // Hooks compare the shown form's address with this one, so the form must exist before a
        // command is clicked.
        options_.reset(CreateForm<TFormOptions>());
        main_->Show();
        QApplication::processEvents();
    }
    void cleanup()
    {
        // The hooks capture test locals by reference, and those are gone by now, so the hook is
        // removed before the forms are destroyed.
        SetModalHook(nullptr);
        options_.reset();
        main_.reset();
        FinalizeCommands();
        SetManualTimers(nullptr);
        platform::SetClock(nullptr);
        SetUiServices(nullptr);
    }

    void OptionsSetsTheZoomModeCheckFromWhatItStored()
    {
        QVERIFY(main_->Item("Options1").Action().isEnabled());
        QVERIFY(!main_->Item("ZoomMode1").Checked());
        SetModalHook([&](TForm& shown) {
            if (&shown != options_.get()) return;
            options_->RBWheelZoom.SetChecked(true);
            options_->ButOk.Click();
        });
        main_->Item("Options1").Click();
        QVERIFY(GlobalOptions.WheelZoomMode);
        QVERIFY(main_->Item("ZoomMode1").Checked());
    }

    void ConfigureRawOpensTheRawPageAndAboutTheAboutBox()
    {
        QWidget* page = nullptr;
        bool about = false;
        SetModalHook([&](TForm& shown) {
            if (&shown == options_.get()) {
                // The page is read while the dialog is showing, before Cancel is clicked.
                page = options_->PCOptions.currentWidget();
                options_->ButCa.Click();
            } else if (auto* box = dynamic_cast<TFormAbout*>(&shown)) {
                about = true;
                box->ButOk.Click();
            }
        });
        main_->Item("Import1").Click();
        QCOMPARE(page, &options_->TabRaw);
        main_->Item("About1").Click();
        QVERIFY(about);
    }

    void SetFirstExecKeepsTheFirstStartInTheOptionsFile()
    {
        // Starting from false means that the True found in the file below cannot come from this
        // assignment.
        GlobalOptions.Misc.FirstExecution = false;
        ShowDiagnostics();
        TFormDebugOpt* debug = FindForm<TFormDebugOpt>();
        QVERIFY(debug != nullptr);
        debug->ButFirstExec.Click();
        // The button leaves its request in the main window's Tag; the file is read after the
        // window has closed.
        QCOMPARE(main_->Tag, FirstExecutionAgainTag);
        QVERIFY(main_->close());
        // Binary mode leaves line ends untouched, so the search below also proves the CRLF.
        std::ifstream in(GlobalOptions.ConfigDir() + "Orvetica90CfgU.ini", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QVERIFY(text.find("FirstExecution=True\r\n") != std::string::npos);
    }
};

ORVETICA_GUI_TEST_MAIN(TestMainOptionsCommands)
#include "tst_MainOptionsCommands.moc"
