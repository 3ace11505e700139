/*
 * Drives the headless script run from its command line to its exit code, with string streams in
 * place of the console. Most tests go through one helper, which takes the switches off the
 * parameters, runs the script and returns the code with both outputs. The expected codes are 0 for
 * a finished script, 1 for one that failed or was stopped, and 2 for wrong usage or a script file
 * that could not be read. Permissions granted by a switch are checked to end with the run.
 */
#include "script/HeadlessRun.h"
#include "core/platform/TempFolder.h"
#include "platform/Processor.h"
#include "platform/Shutdown.h"
#include "script/BuiltinRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <thread>

namespace ov::test {
namespace headless_run_test {

struct THeadlessResult
{
    // Starts at a value that none of the tests expects, so an unset code cannot pass for a result.
    int Code = -1;
    std::string Out;
    std::string Err;
};

// Takes the parameters by value because TakeRunSwitches removes the switches from the list it is
// given. HeadlessMain then gets the switches and the remaining parameters separately, so that step
// has to come first. The stop flag stays false here; the stop test calls HeadlessMain itself.
THeadlessResult RunHeadless(std::vector<std::string> parameters, const std::string& input = {})
{
    platform::SetFastFPUMode();
    SetScriptBuiltins(nullptr);
    const TRunSwitches switches = TakeRunSwitches(parameters);
    std::istringstream in(input);
    std::ostringstream out, err;
    const std::atomic<bool> stop{false};
    THeadlessResult result;
    result.Code = HeadlessMain(switches, parameters, in, out, err, stop);
    result.Out = out.str();
    result.Err = err.str();
    return result;
}

// Only words with two dashes count as switches: "-script" stays in the list with its file, in the
// same order. An unrecognised switch is removed too, but kept in Unknown so that the run can
// refuse it.
TEST(HeadlessRun, SwitchesAreTakenOffTheParameters)
{
    std::vector<std::string> parameters = {"--headless", "-script", "--allow-exec", "a.bas", "--what"};
    const TRunSwitches switches = TakeRunSwitches(parameters);
    EXPECT_TRUE(switches.Headless);
    EXPECT_TRUE(switches.AllowExec);
    EXPECT_FALSE(switches.AllowNet);
    EXPECT_EQ(switches.Unknown, std::vector<std::string>{"--what"});
    EXPECT_EQ(parameters, (std::vector<std::string>{"-script", "a.bas"}));
}

// The cases are a file without "-script", no script at all, "-script" without a file, two files,
// and an unknown switch beside an otherwise valid call.
TEST(HeadlessRun, AnythingButOneScriptIsAUsageError)
{
    for (const auto& parameters :
         std::vector<std::vector<std::string>>{{"--headless", "m31.fit"},
                                               {"--headless"},
                                               {"--headless", "-script"},
                                               {"--headless", "-script", "a", "b"},
                                               {"--headless", "--allow-everything", "-script", "a"}}) {
        const THeadlessResult r = RunHeadless(parameters);
        EXPECT_EQ(r.Code, 2);
        EXPECT_TRUE(r.Err.starts_with("Usage: orvetica --headless")) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
}

TEST(HeadlessRun, RunsAScriptWithInputOutputAndExitCode)
{
    platform::test::TTempFolder folder;
    const std::string script =
        folder.Write("s.bas", "input \"Name\", n$\nx = inputnumber(\"count\")\n"
                              "print \"hello \" + n$; x * 2\nwait(0.6)\n"
                              "if askdialog(\"go on?\") then print \"yes\"\n"
                              "message(\"note\")\nprint \"[\" + inputstring(\"more\") + \"]\"\n");
    // The three input lines answer the first three questions in order: n$ becomes Vega, the number
    // 21 prints as 42, and y takes the "yes" branch. Nothing is left for inputstring, which gives
    // an empty text and so "[]". The message goes to the error stream and leaves the output clean
    // for the script's own prints.
    const THeadlessResult r = RunHeadless({"--headless", "-script", script}, "Vega\n21\ny\n");
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "hello Vega 42\nyes\n[]\n");
    EXPECT_NE(r.Err.find("Script: note"), std::string::npos) << r.Err;
}

TEST(HeadlessRun, ErrorsAndMissingFilesGiveNonZeroCodes)
{
    platform::test::TTempFolder folder;
    // What was printed before the failing line stays in the output.
    const THeadlessResult failed =
        RunHeadless({"--headless", "-script", folder.Write("e.bas", "print 1\nx = y\n")});
    EXPECT_EQ(failed.Code, 1);
    EXPECT_EQ(failed.Out, "1\n");
    EXPECT_NE(failed.Err.find("Undefined variable: y - Line 2"), std::string::npos) << failed.Err;

    // With no input left, inputnumber ends the script with an error, unlike inputstring, which
    // returns an empty text.
    const THeadlessResult cancelled =
        RunHeadless({"--headless", "-script", folder.Write("c.bas", "x = inputnumber(\"n\")\n")});
    EXPECT_EQ(cancelled.Code, 1);
    EXPECT_NE(cancelled.Err.find("Wrong function parameters - Line 1"), std::string::npos);

    // A file that is missing, and one that is there in an encoding no reader
    // takes (UTF-32, in both byte orders), which was once reported as not
    // found.
    const struct
    {
        // The contents below are built with an explicit length of 8, since a plain C string would
        // end at its first zero byte. The files are written while the array is being filled, so
        // they exist before the loop starts.
        std::string Path;
        std::string Err;
    } unread[] = {
        {folder / "none.bas", "Script not found: " + (folder / "none.bas") + "\n"},
        {folder.Write("le.bas", std::string("\xFF\xFE\0\0p\0\0\0", 8)),
         "Cannot read the encoding of the script: " + (folder / "le.bas") + "\n"},
        {folder.Write("be.bas", std::string("\0\0\xFE\xFF\0\0\0p", 8)),
         "Cannot read the encoding of the script: " + (folder / "be.bas") + "\n"},
    };
    for (const auto& c : unread) {
        const THeadlessResult r = RunHeadless({"--headless", "-script", c.Path});
        EXPECT_EQ(r.Code, 2) << c.Path;
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, "");
    }
}

// The pickers need a person at a screen: each one stops the script with its
// name instead of going on with an empty answer.
TEST(HeadlessRun, FileAndFolderPickersStopTheScript)
{
    platform::test::TTempFolder folder;
    for (const std::string call :
         {"selectfile(\"\", \"*.fit\")", "selectfiles(\"\", \"*.fit\")", "selectdir(\"\", \"Pick\")"}) {
        // The part before the bracket, such as "selectdir", serves both as the file name and as
        // the name expected in the error.
        const std::string name = call.substr(0, call.find('('));
        const THeadlessResult r = RunHeadless(
            {"--headless", "-script", folder.Write(name + ".bas", "print 1\nx = " + call + "\nprint 2\n")});
        EXPECT_EQ(r.Code, 1) << name;
        EXPECT_EQ(r.Out, "1\n") << name;
        EXPECT_NE(r.Err.find("Not available in headless mode: " + name + " - Line 2"), std::string::npos)
            << r.Err;
    }
}

TEST(HeadlessRun, ProgramsNeedTheirSwitch)
{
    platform::test::TTempFolder folder;
    // The semicolon and the blank would split the name if the command line were taken apart
    // carelessly. The script puts chr$(34), a double quote, around it so that it reaches "touch"
    // as one argument.
    const std::string target = folder / "started;x y";
    const std::string script =
        folder.Write("x.bas", "system.execute(\"touch \" + chr$(34) + \"" + target + "\" + chr$(34))\n");
    const THeadlessResult refused = RunHeadless({"--headless", "-script", script});
    EXPECT_EQ(refused.Code, 1);
    EXPECT_NE(refused.Err.find("Not permitted: system.execute (--allow-exec) - Line 1"), std::string::npos);

    const THeadlessResult allowed = RunHeadless({"--headless", "--allow-exec", "-script", script});
    EXPECT_EQ(allowed.Code, 0) << allowed.Err;
    // The script may end before the started program has created its file, so the test polls for up
    // to 3000 times 10 ms, about 30 seconds.
    for (int i = 0; i < 3000 && !std::filesystem::exists(target); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(target));
    // The program's own permissions come back after the run.
    EXPECT_EQ(ScriptPermissions(), kPermittedKinds);
}

// Stands in for the real shutdown: it notes each command and reports success, so the machine
// running the tests stays on.
class TRecordingShutdown final : public platform::IShutdownRunner
{
public:
    bool Run(const std::vector<std::string>& command) override
    {
        Commands.push_back(command);
        return true;
    }
    std::vector<std::vector<std::string>> Commands;
};

TEST(HeadlessRun, TheShutdownSwitchLetsTheScriptSwitchOff)
{
    platform::test::TTempFolder folder;
    const std::string script = folder.Write("off.bas", "system.shutdown()\nprint 1\n");
    const auto shutdown = std::make_shared<TRecordingShutdown>();
    platform::SetShutdownRunner(shutdown);
    const THeadlessResult run = RunHeadless({"--headless", "--allow-shutdown", "-script", script});
    // Taken out again before the checks, because a failing ASSERT returns at once and would leave
    // the recorder in place for later tests.
    platform::SetShutdownRunner(nullptr);
    EXPECT_EQ(run.Code, 0) << run.Err;
    // The script ends at the shutdown call, so its "print 1" does not run, yet the exit code is
    // still 0.
    EXPECT_EQ(run.Out, "");
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(shutdown->Commands.size(), 1u);
    EXPECT_EQ(shutdown->Commands[0], platform::ShutdownCommand(platform::EWX_SHUTDOWN, ""));
    // The permission lasts as long as the run.
    EXPECT_FALSE(platform::GetShutdownPermitted());
}

// Output the test reads from its own thread while the run writes it.
class TSharedOutput final : public std::streambuf
{
public:
    // Returns a copy made under the lock; a reference would let the reader see the text while the
    // run is appending to it.
    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

protected:
    // The buffer has no put area, so single characters arrive here and are stored at once. The
    // lock is left to xsputn, since locking this mutex twice in one thread is not allowed.
    int overflow(int c) override
    {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        text_.append(s, static_cast<size_t>(n));
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

TEST(HeadlessRun, StopEndsAWaitingScript)
{
    platform::test::TTempFolder folder;
    const std::string script = folder.Write("w.bas", "print 1\nwait(1000)\nprint 2\n");
    // There is no "--headless" here: HeadlessMain is called directly and expects the list as it
    // stands once the switches are off.
    std::vector<std::string> parameters = {"-script", script};
    std::istringstream in;
    TSharedOutput printed;
    std::ostream out(&printed);
    std::ostringstream err;
    std::atomic<bool> stop{false};
    // The stop comes once the run has printed its first line, on its way
    // into the wait of 1000 s, however slowly a busy machine starts it.
    std::thread stopper([&stop, &printed] {
        // The limit of 60 seconds sets the stop even if nothing is ever printed, so a broken run
        // fails the checks instead of hanging the test.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (printed.Text().empty() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop.store(true);
    });
    const int code = HeadlessMain(TRunSwitches{}, parameters, in, out, err, stop);
    // The thread uses the local flag and output by reference, and destroying a thread that is
    // still joinable ends the process, so it is joined before the checks.
    stopper.join();
    EXPECT_EQ(code, 1);
    // The missing 2 shows that the stop ended the script and not merely its wait.
    EXPECT_EQ(printed.Text(), "1\n");
    EXPECT_NE(err.str().find("Script stopped"), std::string::npos);
}

} // namespace headless_run_test
} // namespace ov::test
