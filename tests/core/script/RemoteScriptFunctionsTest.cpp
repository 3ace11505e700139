#include "ScriptHarness.h"

#include "core/platform/TempFolder.h"
#include "core/support/RecordingScriptWindow.h"

#include "app/link/OrveticaLink.h"
#include "platform/InstanceChannel.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace ov::test {
namespace remote_script_functions_test {

// The instances' folder of the test: the per-user runtime folder points
// into a temporary folder for as long as the test runs.
class RemoteScriptFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        SetScriptBuiltins(nullptr);
    }
    void TearDown() override
    {
        if (saved_)
            setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    std::string Run(const std::string& source)
    {
        std::string output = runner.Run(source);
        EXPECT_EQ(runner.Error, "") << source;
        return output;
    }

    platform::test::TTempFolder runtime;
    TScriptRunner runner;

private:
    std::optional<std::string> saved_;
};

TEST_F(RemoteScriptFunctionsTest, WithoutAnotherInstanceEverythingIsFalse)
{
    EXPECT_EQ(Run("print remotescript.execute(\"print 1\"); remotescript.execute(); remotescript.stop(); "
                  "remotescript.resume()\nprint remotescript.isrunning(); remotescript.ispaused(); "
                  "remotescript.iswaiting()"),
              "False False False False\nFalse False False");
}

// The other instance is a child process: its link window answers each state
// query with the next machine state of its list and records the events the
// other commands post to its script window.
TEST_F(RemoteScriptFunctionsTest, TheOtherInstanceAnswersByItsScriptsState)
{
    const std::vector<uint8_t> states = {0, 1, 2, 3, 11, 13, 12, 7};
    const std::string folder = platform::InstanceFolder("");
    ASSERT_FALSE(folder.empty());
    int ready[2], report[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        close(report[0]);
        platform::TInstanceEndpoint endpoint;
        if (!endpoint.Open(folder, LinkRequestCodes())) _exit(2);
        TRecordingScriptWindow window;
        TOrveticaLink link;
        std::string sources;
        link.Hooks.SetScriptSource = [&](const std::string& text) { sources += "[" + text + "]"; };
        size_t next = 0;
        int32_t served = 0;
        if (write(ready[1], "r", 1) != 1) _exit(2);
        for (int rounds = 0; rounds < 500 && served < 12; ++rounds) {
            pollfd p{endpoint.Descriptor(), POLLIN, 0};
            poll(&p, 1, 20);
            served += endpoint.ServePending([&](const platform::TCopyDataRequest& request) {
                if (request.Code == TOrveticaLink::ScriptState && next < states.size())
                    window.State = states[next++];
                return link.WndProc(request);
            });
        }
        std::string text;
        for (const int32_t event : window.Events)
            text += std::to_string(event) + " ";
        text += sources;
        _exit(write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 2);
    }
    close(ready[1]);
    close(report[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);

    // 161 stopped, 162 running, 169 timed wait, 163 camera, 168 plug-in,
    // 170 sequencer, 162 paused by its button, 164 telescope.
    EXPECT_EQ(Run("print remotescript.isrunning(); remotescript.isrunning(); remotescript.ispaused(); "
                  "remotescript.iswaiting(); remotescript.iswaiting(); remotescript.iswaiting(); "
                  "remotescript.ispaused(); remotescript.isrunning()"),
              "False True True True True True False True");
    EXPECT_EQ(Run("print remotescript.execute(); remotescript.execute(\"print 5\"); remotescript.stop(); "
                  "remotescript.resume()"),
              "True True True True");

    std::string reported;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        reported.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Run twice (the editor's own text, then the text sent), stop, resume.
    EXPECT_EQ(reported, "108 108 109 106 [print 5]");
}

} // namespace remote_script_functions_test
} // namespace ov::test
