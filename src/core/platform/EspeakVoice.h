#pragma once

#include "platform/Speech.h"

#include <memory>
#include <string>
#include <vector>

namespace ov::platform {

// The voice of the espeak-ng program; nullptr when espeak-ng is not on PATH.
// Each utterance is one run of the program. Before a new one starts, the
// previous utterance gets up to 600 ms to finish and is then cut off.
std::unique_ptr<ISpeechVoice> CreateEspeakVoice();

// Words per minute of the normal and the fast voice.
inline constexpr int kSpeechWordsPerMinute = 220;
inline constexpr int kFastSpeechWordsPerMinute = 270;

// The command line of one utterance: Program, the rate, and Text as a single
// argument after "--" so that a text starting with "-" is never read as an option.
std::vector<std::string> EspeakArguments(const std::string& program, const std::string& text, bool fast);

} // namespace ov::platform
