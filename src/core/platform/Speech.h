#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ov::platform {

// A voice that speaks a text and returns while it speaks. Failures while
// speaking are the voice's own business: the caller has nothing to do about them.
class ISpeechVoice
{
public:
    virtual ~ISpeechVoice() = default;
    virtual void Speak(const std::string& text, bool fast) = 0;
};

// Creates the voice on first use; nullptr when no speech engine is available.
using TSpeechVoiceFactory = std::function<std::unique_ptr<ISpeechVoice>()>;

// Installs the voice factory (nullptr: the espeak-ng voice) and forgets the
// current voice and a previous failure, as at program start.
void SetSpeechVoiceFactory(TSpeechVoiceFactory factory);

// Speaks Text without waiting for the end, faster when Fast is set. False when
// speech is not available; once the voice could not be created, speech stays
// off for the rest of the run and no further attempt is made.
bool SpeakText(const std::string& text, bool fast);

} // namespace ov::platform
