/*
 * Speaks text by running espeak-ng as a child process, one utterance at a time. CreateEspeakVoice
 * looks the program up once, and Speak then starts it anew for each text.
 */
#include "platform/EspeakVoice.h"

#include "platform/ChildProcess.h"

#include <charconv>
#include <chrono>
#include <cstdlib>

namespace ov::platform {

namespace {

constexpr std::chrono::milliseconds kFinishPrevious{600};

class TEspeakVoice final : public ISpeechVoice
{
public:
    explicit TEspeakVoice(std::string program) : program_(std::move(program)) {}

    void Speak(const std::string& text, bool fast) override
    {
        // Releasing the previous utterance cuts it off when it is still speaking.
        if (utterance_) utterance_->WaitFor(kFinishPrevious);
        // Start runs before an assignment would release the old child, so without this reset both
        // could speak together.
        utterance_.reset();
        utterance_ = TChildProcess::Start(EspeakArguments(program_, text, fast));
    }

private:
    const std::string program_;
    std::unique_ptr<TChildProcess> utterance_;
};

} // namespace

std::vector<std::string> EspeakArguments(const std::string& program, const std::string& text, bool fast)
{
    char rate[16];
    const int wpm = fast ? kFastSpeechWordsPerMinute : kSpeechWordsPerMinute;
    // to_chars writes no terminating zero, so r.ptr marks the end of the digits.
    const std::to_chars_result r = std::to_chars(rate, rate + sizeof rate, wpm);
    // The "--" ends the options, so a text such as "-5" is spoken, not parsed.
    return {program, "-s", std::string(rate, r.ptr), "--", text};
}

std::unique_ptr<ISpeechVoice> CreateEspeakVoice()
{
    const char* path = std::getenv("PATH");
    std::string program = FindOnPath("espeak-ng", path ? path : "");
    if (program.empty()) return nullptr;
    return std::make_unique<TEspeakVoice>(std::move(program));
}

} // namespace ov::platform
