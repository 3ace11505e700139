/*
 * Writes a one-line script to a temporary folder, has the main form run it, and checks that the
 * camera window and the script window both appear and show the result. The test finds the two
 * windows through the global accessors FormGUIMain() and ScriptWindow(), so init() has to install
 * both before the main form is created, and cleanup() has to take them down and clear their makers
 * again.
 */
#include "gui/support/GuiTestMain.h"

#include "app/commands/TOVMaster.h"
#include "app/mainwindow/MainForm.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/ScriptEvents.h"
#include "devicewindows/fGUIMain.h"
#include "script/fScript.h"
#include "vcl/RecordingUiServices.h"
#include "vcl/TLabel.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace ov;

// "orvetica -script name" reaches the script window through the camera
// window's Scripts button.
class TestRunScriptFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        ResetGlobalOptions();
        qputenv("ORVETICA_CONFIG_DIR", folder_.path().toUtf8());
        qputenv("ORVETICA_USER_DIR", folder_.path().toUtf8());
        GlobalOptions.InitRuntime();
        vcl::SetUiServices(&ui_);
        InitializeCommands();
        InstallFormGUIMain();
        InstallScriptWindow();
    }
    void cleanup()
    {
        DestroyScriptWindow();
        // When a check failed before a camera window existed, the cast gives null and the delete
        // does nothing.
        delete dynamic_cast<TFormGUIMain*>(FormGUIMain());
        FormGUIMainMaker() = nullptr;
        ScriptWindowShower() = nullptr;
        FinalizeCommands();
        vcl::SetUiServices(nullptr);
        ResetGlobalOptions();
    }

    void theCameraWindowAndTheScriptWindowOpenAndTheScriptRuns()
    {
        const std::string script = folder_.path().toStdString() + "/answer.bas";
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before RunScriptFile() gets its name.
        std::ofstream(script, std::ios::binary) << "print 6 * 7\r\n";
        std::unique_ptr<TMainForm> main(vcl::CreateForm<TMainForm>());
        main->Show();
        main->RunScriptFile(script);
        auto* camera = dynamic_cast<TFormGUIMain*>(FormGUIMain());
        QVERIFY(camera != nullptr);
        QVERIFY(ScriptWindow() != nullptr);
        QVERIFY(ScriptWindow()->isVisible());
        // Keeps the event loop running until the text matches or the wait times out, so the script
        // may finish after RunScriptFile() has returned.
        QTRY_COMPARE(ScriptWindow()->Text(), std::string("42"));
        QVERIFY(!ScriptWindow()->IsBusy());
        // The Scripts button made the camera window the one told of the end.
        QCOMPARE(camera->StatusLab1.Text(), QStringLiteral("Script ended"));
        // Placed below the camera window, with its width.
        QCOMPARE(ScriptWindow()->x(), camera->x());
        main.reset();
    }

private:
    QTemporaryDir folder_;
    vcl::TRecordingUiServices ui_;
};

ORVETICA_GUI_TEST_MAIN(TestRunScriptFile)
#include "tst_RunScriptFile.moc"
