#include "platform/Speech.h"

#include "platform/EspeakVoice.h"

#include <mutex>

namespace ov::platform {

namespace {

// The voice lives to the end of the program; its release then stops what it
// is still saying.
struct TSpeechState
{
    std::mutex mutex;
    TSpeechVoiceFactory factory;
    std::unique_ptr<ISpeechVoice> voice;
    bool disabled = false;
};

TSpeechState& State()
{
    static TSpeechState state;
    return state;
}

} // namespace

void SetSpeechVoiceFactory(TSpeechVoiceFactory factory)
{
    TSpeechState& s = State();
    std::lock_guard lock(s.mutex);
    s.factory = std::move(factory);
    s.voice.reset();
    s.disabled = false;
}

bool SpeakText(const std::string& text, bool fast)
{
    TSpeechState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.disabled) return false;
    if (!s.voice) {
        s.voice = s.factory ? s.factory() : CreateEspeakVoice();
        if (!s.voice) {
            s.disabled = true;
            return false;
        }
    }
    s.voice->Speak(text, fast);
    return true;
}

} // namespace ov::platform
