/*
 * Checks spoken messages on two levels. The SpeakText tests plug in a factory to see when a voice
 * is created and what it receives, while the espeak tests run a logging script in place of the
 * real program and look at its arguments and lifetime. The factory and PATH are shared between
 * tests, so each fixture resets what it changes in TearDown.
 */
#include "platform/Speech.h"
#include "platform/EspeakVoice.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace ov::platform {
namespace {

using namespace std::chrono_literals;
using test::ReadBytes;
using test::TTempFolder;

struct Utterance
{
    std::string text;
    bool fast;
    bool operator==(const Utterance&) const = default;
};

class RecordingVoice final : public ISpeechVoice
{
public:
    explicit RecordingVoice(std::vector<Utterance>& log) : log_(log) {}
    void Speak(const std::string& text, bool fast) override { log_.push_back({text, fast}); }

private:
    // A reference, because the voice itself is given away as a unique_ptr while the test still has
    // to read the log.
    std::vector<Utterance>& log_;
};

class SpeechTest : public ::testing::Test
{
protected:
    // Null selects the real voice again, so no factory that captured a finished test's local
    // variables stays installed.
    void TearDown() override { SetSpeechVoiceFactory(nullptr); }
};

TEST_F(SpeechTest, FailedCreationDisablesSpeechForTheRun)
{
    int created = 0;
    SetSpeechVoiceFactory([&]() -> std::unique_ptr<ISpeechVoice> {
        ++created;
        return nullptr;
    });
    EXPECT_FALSE(SpeakText("Exposure done", false));
    EXPECT_FALSE(SpeakText("Exposure done", true));
    EXPECT_FALSE(SpeakText("again", false));
    // Three requests but one attempt: the failure is remembered, and a different text or rate does
    // not trigger another try.
    EXPECT_EQ(created, 1);
}

TEST_F(SpeechTest, VoiceIsCreatedOnceAndGetsTextAndRate)
{
    int created = 0;
    std::vector<Utterance> log;
    SetSpeechVoiceFactory([&] {
        ++created;
        return std::make_unique<RecordingVoice>(log);
    });
    EXPECT_EQ(created, 0); // nothing before the first use
    EXPECT_TRUE(SpeakText("Focus done", true));
    EXPECT_TRUE(SpeakText("Sequence finished", false));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(log, (std::vector<Utterance>{{"Focus done", true}, {"Sequence finished", false}}));
}

// The real voice, with a stand-in espeak-ng on PATH that logs its arguments.
class EspeakVoiceTest : public SpeechTest
{
protected:
    void SetUp() override
    {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        // Each call appends one line with the process id followed by every argument in brackets.
        // The fourth argument is the text, after -s, the rate and --. The text "long" makes the
        // script sleep for 30 seconds, and exec keeps the logged process id valid for that sleep.
        const std::string script =
            folder_.Write("espeak-ng", "#!/bin/sh\n"
                                       "log=\"$(dirname \"$0\")/calls.txt\"\n"
                                       "{ printf '%s' \"$$\"\n"
                                       "  for a in \"$@\"; do printf ' [%s]' \"$a\"; done\n"
                                       "  echo; } >> \"$log\"\n"
                                       "if [ \"$4\" = long ]; then exec sleep 30; fi\n");
        chmod(script.c_str(), 0755);
        // The script's folder comes first so that it hides an installed espeak-ng; the system
        // folders are still needed for dirname and sleep.
        setenv("PATH", (folder_.Path() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", savedPath_.c_str(), 1);
        // The override replaces the base version, so the factory reset has to be called
        // explicitly.
        SpeechTest::TearDown();
    }

    // The logged calls, once Count of them are there.
    std::vector<std::string> Calls(size_t count)
    {
        std::vector<std::string> lines;
        // The lines come from other processes, so the file is read afresh every 10 ms for up to
        // about 5 seconds. On a timeout fewer lines are returned, which is why callers check the
        // size before indexing.
        for (int i = 0; i < 500 && lines.size() < count; ++i) {
            if (i > 0) std::this_thread::sleep_for(10ms);
            std::istringstream in(ReadBytes(folder_ / "calls.txt"));
            lines.clear();
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        return lines;
    }

    // Cuts through the first space: "4711 [-s] [220]" becomes "[-s] [220]".
    static std::string WithoutPid(const std::string& line) { return line.substr(line.find(' ') + 1); }

    TTempFolder folder_;
    std::string savedPath_;
};

TEST_F(EspeakVoiceTest, TextIsOneArgumentAfterTheOptions)
{
    std::unique_ptr<ISpeechVoice> voice = CreateEspeakVoice();
    ASSERT_NE(voice, nullptr);
    // The text starts like an option and holds quotes, a semicolon and a variable, so passing it
    // through a shell or before the -- would change it.
    voice->Speak("-v it; rm -rf \"x\" $HOME", false);
    voice->Speak("second", true);
    const std::vector<std::string> calls = Calls(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(WithoutPid(calls[0]), "[-s] [220] [--] [-v it; rm -rf \"x\" $HOME]");
    EXPECT_EQ(WithoutPid(calls[1]), "[-s] [270] [--] [second]");
}

TEST_F(EspeakVoiceTest, PreviousUtteranceGetsAShortGraceThenStops)
{
    std::unique_ptr<ISpeechVoice> voice = CreateEspeakVoice();
    ASSERT_NE(voice, nullptr);
    voice->Speak("long", false);
    // Waiting for the log line ensures that the first script is running and its process id is
    // known before the second call.
    const std::vector<std::string> first = Calls(1);
    ASSERT_EQ(first.size(), 1u);
    // stoi stops at the space after the number, so the rest of the line does no harm.
    const pid_t pid = std::stoi(first[0]);

    const auto start = std::chrono::steady_clock::now();
    voice->Speak("next", false);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Speak itself blocks during the grace period. The upper limit lies well below the script's 30
    // second sleep, so passing it means the sleep was cut short.
    EXPECT_GE(waited, 590ms);
    EXPECT_LT(waited, 10s);
    errno = 0;
    // Signal 0 delivers nothing and just tests for existence. ESRCH also requires that the ended
    // child has been waited for, since a zombie would still be found.
    EXPECT_TRUE(kill(pid, 0) == -1 && errno == ESRCH) << "the first utterance still exists";
    EXPECT_EQ(Calls(2).size(), 2u);
}

TEST_F(EspeakVoiceTest, WithoutEspeakSpeechIsOff)
{
    // This folder is not created, so the search for the program finds nothing.
    setenv("PATH", (folder_ / "empty").c_str(), 1);
    EXPECT_EQ(CreateEspeakVoice(), nullptr);
    SetSpeechVoiceFactory(nullptr); // the real voice
    EXPECT_FALSE(SpeakText("hello", false));
    // Putting the program on PATH later changes nothing for this run.
    setenv("PATH", folder_.Path().c_str(), 1);
    EXPECT_FALSE(SpeakText("hello", false));
}

} // namespace
} // namespace ov::platform
