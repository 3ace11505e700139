#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ov {

// The file that receives the texts without a translation, in the
// configuration folder.
constexpr std::string_view MissingTextsFileName = "missing.txt";

// The texts that found no translation while collection was on, in the order
// of their first miss, each once: a text and the same text in other letter
// case (ASCII) are one entry. Translators complete a language from the file
// this writes. Safe to use from several threads.
class TMissingTexts
{
public:
    void Enable() { enabled_ = true; }
    void Disable() { enabled_ = false; }
    bool Enabled() const { return enabled_; }

    // When collecting: appends Text unless it is empty or already listed.
    void Add(std::string_view text);

    // The texts collected so far.
    std::vector<std::string> Texts() const;

    // When texts were collected, writes them to FileName (UTF-8 without a
    // byte-order mark, one text a line, CR LF; a line break inside a text is
    // written as "^p" as in the language files) through a temporary file, and
    // forgets them. Collection is off
    // afterwards. False only when the write failed; the texts are then kept.
    bool Save(const std::string& fileName);

    // No texts, collection off.
    void Reset();

private:
    std::atomic<bool> enabled_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    std::unordered_set<std::string> folded_;
};

// The program's one collection. It is switched on at start-up only when a
// language file was loaded and the program's one parameter is "lang".
extern TMissingTexts GlobalMissingTexts;

void EnableMissingTexts();
void DisableMissingTexts();
void AddMissingText(std::string_view text);
// Saves GlobalMissingTexts to MissingTextsFileName in the configuration folder
// (the program's folder may not be writable); the program calls it when it
// ends. A failed write is not an error for the program's end.
bool SaveMissingTexts();

} // namespace ov
