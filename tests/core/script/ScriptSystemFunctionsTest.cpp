/*
 * Exercises the script functions that reach beyond the script itself: system shutdown, messages to
 * other instances, the star-removal peer, the start of another script and the log. Recorders and a
 * message bus in a temporary folder take the place of the real system. Much of what the tests
 * replace is process-wide (shutdown runner, permission, countdown hook, message bus), so the
 * fixtures install it in SetUp and take it out again in TearDown. The tests with a run control
 * drive it by hand through DispatchEvents and Tick.
 */
#include "ImageScriptHarness.h"

#include "app/link/OrveticaLink.h"
#include "base/options/TOVOptions.h"
#include "devices/DeviceLog.h"
#include "devicewindows/IFormScript.h"
#include "platform/FileServices.h"
#include "platform/MessageBusEndpoint.h"
#include "platform/Shutdown.h"
#include "script/StarnetPeer.h"
#include "script/TFAstro.h"
#include "script/TScriptRunControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ov::test {
namespace script_system_functions_test {

class TRecordingShutdown final : public platform::IShutdownRunner
{
public:
    // Records the command before answering, so a request that is turned down still shows in
    // Commands.
    bool Run(const std::vector<std::string>& command) override
    {
        Commands.push_back(command);
        return Accepts;
    }
    std::vector<std::vector<std::string>> Commands;
    bool Accepts = true;
};

// "system.shutdown" on a desk with images: the countdown is the test's,
// the system's commands are recorded, and permission is given only where a
// case asks for it.
class ScriptShutdownTest : public ImageScriptTest
{
protected:
    void SetUp() override
    {
        ImageScriptTest::SetUp();
        platform::SetShutdownRunner(shutdown);
        platform::SetShutdownPermitted(false);
        // The hook captures this, so TearDown has to clear it before the fixture is destroyed. Its
        // result decides the outcome: false is a cancelled countdown, true one that ran out and
        // lets the shutdown proceed.
        ScriptAstroHooks().ShutdownCountdown = [this] {
            ++countdowns;
            return runsOut;
        };
    }
    void TearDown() override
    {
        platform::SetShutdownPermitted(false);
        platform::SetShutdownRunner(nullptr);
        ScriptAstroHooks().ShutdownCountdown = nullptr;
        // Undoes the zero that ARunWithoutThePermissionIsRefused writes; otherwise later tests in
        // the process would run without permissions.
        ScriptPermissions() = kPermittedKinds;
        ImageScriptTest::TearDown();
    }

    // Shared ownership lets the test read Commands while the platform layer holds the same runner.
    std::shared_ptr<TRecordingShutdown> shutdown = std::make_shared<TRecordingShutdown>();
    int32_t countdowns = 0;
    bool runsOut = false;
};

TEST_F(ScriptShutdownTest, CancelledTheScriptGoesOn)
{
    // The count of 1 shows two things at once: the script went on past the shutdown call, and its
    // image is still open.
    EXPECT_EQ(Run("x = image.create(8, 8, 0)\nsystem.shutdown()\nprint imagelist.count()"), "1");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(countdowns, 1);
    EXPECT_TRUE(shutdown->Commands.empty());
}

TEST_F(ScriptShutdownTest, RunOutTheImagesCloseAndTheScriptEnds)
{
    runsOut = true;
    platform::SetShutdownPermitted(true);
    // The empty output means "print 1" was not reached, and the empty error below means the script
    // ended without failing.
    EXPECT_EQ(Run("x = image.create(8, 8, 0)\ny = image.create(8, 8, 0)\nsystem.shutdownwindows()\nprint 1"),
              "");
    EXPECT_EQ(Error(), "");
    // A second run reads the image list the first one left behind: both images are gone.
    EXPECT_EQ(Run("print imagelist.count()"), "0");
    ASSERT_EQ(shutdown->Commands.size(), 1u);
    EXPECT_EQ(shutdown->Commands[0], platform::ShutdownCommand(platform::EWX_SHUTDOWN, ""));
}

TEST_F(ScriptShutdownTest, ARefusedShutdownFailsAndKeepsTheImages)
{
    runsOut = true;
    // The program may not shut down, or the system turns the request down:
    // the script learns it, and the images it made stay open.
    for (const bool permitted : {false, true}) {
        platform::SetShutdownPermitted(permitted);
        // The two passes fail at different places. With permitted false the runner would accept,
        // but the permission is lacking; with permitted true the runner gets the command and turns
        // it down.
        shutdown->Accepts = !permitted;
        EXPECT_EQ(Run("x = image.create(8, 8, 0)\nsystem.shutdown()\nprint 1"), "") << permitted;
        EXPECT_EQ(Error(), "System shutdown refused - Line 2") << permitted;
        // Images add up over the passes, as each run creates one and none is closed: 1 after the
        // first pass, 2 after the second.
        EXPECT_EQ(Run("print imagelist.count()"), permitted ? "2" : "1") << permitted;
    }
    // Only the permitted pass got as far as the runner.
    EXPECT_EQ(shutdown->Commands.size(), 1u);
}

TEST_F(ScriptShutdownTest, ARunWithoutThePermissionIsRefused)
{
    ScriptPermissions() = 0;
    runsOut = true;
    Run("system.shutdown()");
    EXPECT_EQ(Error(), "Not permitted: system.shutdown (--allow-shutdown) - Line 1");
    // The permission is checked before the countdown starts, so the user sees no countdown for a
    // call that is refused anyway.
    EXPECT_EQ(countdowns, 0);
}

// A view that only records, for run controls driven by the test.
class TQuietView final : public IScriptRunView
{
public:
    std::string Source;
    std::vector<std::string> Errors;
    std::vector<std::string> RunByName;

    std::string SourceText() override { return Source; }
    void RunStateChanged() override {}
    void ShowScriptError(const std::string& text) override { Errors.push_back(text); }
    void ScheduleRunLoop() override {}
    void ShowRunningLine(int32_t) override {}
    void RunScriptByName(const std::string& name) override { RunByName.push_back(name); }
    void WakeForEvents() override {}
};

// The script window of the instance whose link gets "OV_GENERIC": events go
// to its run control.
class TLinkedScriptWindow final : public IFormScript
{
public:
    // Registers itself as the process's script window and keeps only a reference to the control,
    // so the control must be declared first and outlive it.
    explicit TLinkedScriptWindow(TScriptRunControl& control) : control_(control) { SetFormScript(this); }
    ~TLinkedScriptWindow() override { SetFormScript(nullptr); }
    void RunScriptByName(const std::string&) override {}
    void SetClosing() override {}
    void PostEvent(uint8_t code) override { control_.PostEvent(code); }
    uint8_t ExecutorState() const override { return control_.State(); }

private:
    TScriptRunControl& control_;
};

class ScriptBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetScriptBuiltins(nullptr);
        folder_ = temp.Path() + "/run";
        ASSERT_TRUE(platform::PreparePrivateFolder(folder_));
        ASSERT_TRUE(bus.Open(folder_));
        // The process keeps a pointer to this member; TearDown resets it before the endpoint is
        // destroyed.
        platform::SetProcessMessageBus(&bus);
    }
    void TearDown() override { platform::SetProcessMessageBus(nullptr); }

    platform::test::TTempFolder temp;
    std::string folder_;
    platform::TMessageBusEndpoint bus;
    TScriptRunner runner;
};

// "pauseresume" reaches every instance's link, which ends its script's
// timed wait; the other processes get the same message over the bus.
TEST_F(ScriptBusTest, PauseResumeEndsATimedWait)
{
    TQuietView view;
    TRecordedOutput output;
    TScriptRunControl waiting(view, output);
    TLinkedScriptWindow window(waiting);
    TOrveticaLink link;
    platform::TMessageBusEndpoint other;
    // Same folder, different name: this endpoint plays the second process on the bus.
    ASSERT_TRUE(other.Open(folder_, "SecondInstance"));

    ASSERT_TRUE(waiting.CompileAndRun("wait(100)\nprint \"resumed\"", false));
    // State 2 is the timed wait; the script is held in wait(100) and has printed nothing yet.
    EXPECT_EQ(waiting.State(), 2);
    EXPECT_EQ(runner.Run("pauseresume()"), "");
    EXPECT_EQ(runner.Error, "");
    // The window only posts the event to the control. The script resumes when the events are
    // dispatched, so this call has to come before the state is checked.
    waiting.DispatchEvents();
    EXPECT_EQ(waiting.State(), 0);
    EXPECT_EQ(output.Lines, std::vector<std::string>{"resumed"});

    std::vector<std::string> heard;
    // Polls for the message up to 100 times with 2 ms pauses, about 200 ms of sleep in all, and
    // stops at the first one heard.
    for (int i = 0; i < 100 && heard.empty(); ++i) {
        other.ServePending([&](std::string_view name, int32_t w, int32_t l) {
            heard.push_back(std::string(name) + " " + std::to_string(w) + " " + std::to_string(l));
            return 0;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(heard, std::vector<std::string>{"OV_GENERIC 3 0"});
}

TEST_F(ScriptBusTest, TheStarRemovalPlugInIsAPeerOnTheBus)
{
    runner.Run("starnet.check()");
    EXPECT_EQ(runner.Error, "StarNet plugin is not loaded, click menu Plugin - Line 1");
    runner.Run("starnet.execute()");
    EXPECT_EQ(runner.Error, "StarNet plugin is not loaded, click menu Plugin - Line 1");

    platform::TMessageBusEndpoint peer;
    // An endpoint open under the peer's name in the same folder is all the script functions look
    // for; the same calls failed just above without it.
    ASSERT_TRUE(peer.Open(folder_, kStarnetPeer));
    EXPECT_EQ(runner.Run("starnet.check()\nprint 1"), "1");
    EXPECT_EQ(runner.Error, "");
    runner.Run("starnet.execute()\nprint 2");
    EXPECT_EQ(runner.Error, "");
    // The script is now held in state 11, waiting for the peer, and has not run to its end.
    EXPECT_EQ(runner.Script.GetState(), 11);
    std::vector<std::string> heard;
    for (int i = 0; i < 100 && heard.empty(); ++i) {
        peer.ServePending([&](std::string_view name, int32_t w, int32_t l) {
            heard.push_back(std::string(name) + " " + std::to_string(w) + " " + std::to_string(l));
            return 1;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(heard, std::vector<std::string>{"1044 1001 1001"});
}

// "script.execute" ends the script and hands the name to the run control,
// whose timer runs it once the machine has stopped.
TEST(ScriptSystemFunctions, ScriptExecuteRunsTheNamedScriptAfterTheStop)
{
    SetScriptBuiltins(nullptr);
    TQuietView view;
    TRecordedOutput output;
    TScriptRunControl control(view, output);
    ASSERT_TRUE(control.CompileAndRun("print 1\nscript.execute(\"next.bas\")\nprint 2", false));
    // The machine has already stopped, with "print 2" not reached, while the name is only pending;
    // the next Tick passes it to the view and clears it, so it runs once.
    EXPECT_EQ(control.State(), 0);
    EXPECT_EQ(output.Lines, std::vector<std::string>{"1"});
    EXPECT_EQ(control.PendingScriptName, "next.bas");
    control.Tick();
    EXPECT_EQ(view.RunByName, std::vector<std::string>{"next.bas"});
    EXPECT_EQ(control.PendingScriptName, "");
    SetScriptBuiltins(nullptr);
}

// The log functions write even while device logging is off.
TEST(ScriptSystemFunctions, LogLinesAreWrittenWhileLoggingIsOff)
{
    platform::test::TTempFolder logs;
    LogSetup(logs.Path(), false);
    TScriptRunner runner;
    SetScriptBuiltins(nullptr);
    runner.Run("log.ok(\"focus done\")\nlog.error(\"dome stuck\")");
    EXPECT_EQ(runner.Error, "");
    std::ifstream in(logs.Path() + "/" + LogFileName());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("SCRIPT  focus done"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("SCRIPT  ******************** ERROR ******************** dome stuck"),
              std::string::npos)
        << text.str();
    // Writing the two lines did not switch logging on as a side effect.
    EXPECT_FALSE(LogEnabled());
    LogSetup("", false);
}

} // namespace script_system_functions_test
} // namespace ov::test
