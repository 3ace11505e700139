#include "ui/MissingTexts.h"

#include "base/options/TOVOptions.h"
#include "platform/TextFileUTF8.h"

namespace ov {

namespace {

std::string FoldAsciiCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// One text a line: the line breaks of a text are written the way a language
// file spells them, so the line can be copied into one. The language files
// only know CR LF; a lone CR or LF is written the same way so that the text
// still takes one line.
std::string MissingOneLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            line += "^p";
        } else {
            line += text[i];
        }
    }
    return line;
}

} // namespace

TMissingTexts GlobalMissingTexts;

void TMissingTexts::Add(std::string_view text)
{
    if (!enabled_ || text.empty()) return;
    const std::lock_guard lock(mutex_);
    if (folded_.insert(FoldAsciiCase(text)).second) texts_.emplace_back(text);
}

std::vector<std::string> TMissingTexts::Texts() const
{
    const std::lock_guard lock(mutex_);
    return texts_;
}

bool TMissingTexts::Save(const std::string& fileName)
{
    enabled_ = false;
    const std::lock_guard lock(mutex_);
    if (texts_.empty()) return true;
    std::vector<std::string> lines;
    lines.reserve(texts_.size());
    for (const std::string& text : texts_)
        lines.push_back(MissingOneLine(text));
    if (!platform::SaveStringListUTF8(fileName, lines, false)) return false;
    texts_.clear();
    folded_.clear();
    return true;
}

void TMissingTexts::Reset()
{
    enabled_ = false;
    const std::lock_guard lock(mutex_);
    texts_.clear();
    folded_.clear();
}

void EnableMissingTexts()
{
    GlobalMissingTexts.Enable();
}

void DisableMissingTexts()
{
    GlobalMissingTexts.Disable();
}

void AddMissingText(std::string_view text)
{
    GlobalMissingTexts.Add(text);
}

bool SaveMissingTexts()
{
    return GlobalMissingTexts.Save(GlobalOptions.ConfigDir() + std::string(MissingTextsFileName));
}

} // namespace ov
