/*
 * Runs short BASIC sources through the real interpreter and answers the windows they open from a
 * modal hook. Time is a manual clock, so a countdown passes as fast as the hook advances the
 * timers, and the shutdown command ends in a recorder instead of the system. RunScript() returns
 * the printed lines, which show how far a script got, and reports errors through its second
 * argument.
 */
#include "gui/support/GuiTestMain.h"

#include "platform/Clock.h"
#include "platform/Shutdown.h"
#include "script/BuiltinRegistry.h"
#include "script/ScriptAstroHooks.h"
#include "script/ScriptOutput.h"
#include "script/TBasicScript.h"
#include "script/TFAstro.h"
#include "script/fScriptInput.h"
#include "script/fShutdown.h"
#include "ui/QKButton.h"
#include "vcl/TForm.h"
#include "vcl/TTimer.h"

#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ov;

namespace script_general_windows_test {

class TLines final : public IScriptOutput
{
public:
    void Write(const std::string& text) override { Lines.push_back(text); }
    std::string Text() override { return {}; }
    std::vector<std::string> Lines;
};

class TRecordingShutdown final : public platform::IShutdownRunner
{
public:
    // Reports success without starting anything, so the caller goes on as if the command had been
    // accepted.
    bool Run(const std::vector<std::string>& command) override
    {
        Commands.push_back(command);
        return true;
    }
    std::vector<std::vector<std::string>> Commands;
};

// Runs Source to its end with the program's functions; its output lines.
std::vector<std::string> RunScript(const std::string& source, std::string& error)
{
    TBasicScript script;
    TLines output;
    if (!script.Compile(source, &output)) {
        // A source that does not compile gives an empty list, just like a script that ended before
        // printing. Only the error text tells them apart, so the tests check it too.
        error = script.GetErrorText();
        return {};
    }
    // A failed slice stores its error, but the loop ends only when IsRunning() turns false.
    // Without a failure the caller's string is left as it was.
    while (script.IsRunning())
        if (!script.RunSlice()) error = script.GetErrorText();
    return output.Lines;
}

} // namespace script_general_windows_test

using namespace script_general_windows_test;

// The general functions with the windows the program installs for them: the
// shutdown countdown and the button-choice box, driven through the modal
// hook.
class TestScriptGeneralWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        SetScriptBuiltins(nullptr);
        InstallScriptAstroHooks();
        platform::SetShutdownRunner(shutdown_);
        // Switched off before each test; the one that expects a shutdown command permits it for
        // itself.
        platform::SetShutdownPermitted(false);
        vcl::SetManualTimers(&clock_);
    }
    void cleanup()
    {
        vcl::SetModalHook(nullptr);
        vcl::SetManualTimers(nullptr);
        platform::SetShutdownPermitted(false);
        platform::SetShutdownRunner(nullptr);
        ScriptAstroHooks() = TScriptAstroHooks();
    }

    void aCancelledCountdownLetsTheScriptGoOn()
    {
        vcl::SetModalHook([](vcl::TForm& form) {
            auto& countdown = dynamic_cast<TFormShutdown&>(form);
            QCOMPARE(countdown.windowTitle(), QStringLiteral("Orvetica script"));
            // Three seconds pass on the manual clock before Cancel is pressed, so the countdown is
            // under way but has not run out.
            vcl::AdvanceTimers(3000);
            countdown.ButCancel.Click();
        });
        std::string error;
        QCOMPARE(RunScript("system.shutdown()\nprint 1", error), std::vector<std::string>{"1"});
        QCOMPARE(error, std::string());
        QVERIFY(shutdown_->Commands.empty());
    }

    void aCountdownThatRunsOutEndsTheScriptAndSwitchesOff()
    {
        platform::SetShutdownPermitted(true);
        // Nothing is clicked: twelve virtual seconds in one step carry the countdown past its end.
        vcl::SetModalHook([](vcl::TForm&) { vcl::AdvanceTimers(12000); });
        std::string error;
        // The empty output shows that the script stopped at the shutdown call, before its print.
        QVERIFY(RunScript("system.shutdown()\nprint 1", error).empty());
        QCOMPARE(error, std::string());
        QCOMPARE(shutdown_->Commands.size(), size_t{1});
        QVERIFY(shutdown_->Commands[0] == platform::ShutdownCommand(platform::EWX_SHUTDOWN, ""));
    }

    void theButtonChoiceGivesThePressedCaption()
    {
        vcl::SetModalHook([](vcl::TForm& form) {
            auto& dialog = dynamic_cast<TFormScriptInput&>(form);
            // Twelve captions, a to l, fill the buttons 0 to 11, so index 11 must return "l".
            QVERIFY(dialog.Buttons[11]->isVisibleTo(&dialog));
            dialog.Buttons[11]->Click();
        });
        std::string error;
        QCOMPARE(
            RunScript("print inputbutton(\"Which?\", \"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\", "
                      "\"i\", \"j\", \"k\", \"l\")",
                      error),
            std::vector<std::string>{"l"});
        QCOMPARE(error, std::string());
    }

private:
    // Shared by all tests of the class and not emptied between them. The cancelled countdown
    // expects no commands, so it has to run before the countdown that adds one; Qt Test runs the
    // slots in the order they are declared.
    std::shared_ptr<TRecordingShutdown> shutdown_ = std::make_shared<TRecordingShutdown>();
    platform::TManualClock clock_{1000};
};

ORVETICA_GUI_TEST_MAIN(TestScriptGeneralWindows)
#include "tst_ScriptGeneralWindows.moc"
