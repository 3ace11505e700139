#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ov {

// A language file, "QLng9_" + language code + ".ini" in the language folder,
// holds one line per text: the English text exactly as the program has it
// (case and blanks count), "=", the translation. "^p" in a line stands for a
// line break and becomes CR LF when the file is read. Lines without "=" (empty
// lines, headings, comments) translate nothing. For a text listed on several
// lines the last line decides.

constexpr std::string_view LanguageFilePrefix = "QLng9_";
constexpr std::string_view LanguageFileExtension = ".ini";
// The text whose translation is the language's tag in the help-file names.
constexpr std::string_view LanguageTagKey = "_LANGUAGE";
// Translations are cut to this many UTF-16 code units.
constexpr size_t MaxTranslationLength = 100;

// The key hash of a text: h = 7, then h += (79 + 13·i)·(c[i] AND 0xFF) for
// each UTF-16 code unit c[i], i counted from 0, wrapping in 32 bits. The empty
// text hashes to 7.
uint32_t LangTextHash(std::string_view text);

// A language code is accepted only as ASCII letters ("EN", "fr"), so that it
// can never name a file outside the language folder.
bool IsValidLanguageCode(std::string_view code);

// The path of the language file of Code in Folder, its name matched without
// regard to case; empty for a refused code or when there is no such file.
std::string FindLanguageFile(const std::string& folder, std::string_view code);

// The outcome of looking a text up: the text to show, and whether some line
// gave the text a translation (a later line with an empty translation puts
// the English text back but leaves Found set).
struct TTranslation
{
    std::string Text;
    bool Found = false;
};

// The translations of one language file, fixed once built, so that any
// number of threads may look texts up at the same time.
class TLanguageFile
{
public:
    // A table without lines: nothing is translated.
    TLanguageFile() = default;
    // The table of Lines, in file order, before "^p" is replaced.
    explicit TLanguageFile(const std::vector<std::string>& lines);

    // Reads FileName (a byte-order mark honoured, UTF-8, stray bytes taken as
    // Latin-1); nothing when it cannot be read.
    static std::optional<TLanguageFile> Load(const std::string& fileName);

    // Every line of the file, those without "=" included.
    size_t LineCount() const { return lineCount_; }

    // The translation of Text: the part after "=" of the last line whose key
    // is Text, cut to MaxTranslationLength; Text itself when no line has that
    // key or that line's translation is blank. The empty text has none.
    TTranslation Lookup(std::string_view text) const;

private:
    struct TKeyHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return LangTextHash(key); }
    };
    struct TEntry
    {
        std::string Value; // of the key's last line; empty: show the text itself
        bool Found = false;
    };

    std::unordered_map<std::string, TEntry, TKeyHash, std::equal_to<>> entries_;
    size_t lineCount_ = 0;
};

} // namespace ov
