/*
 * Keeps the key-value data of scripts in memory and moves it to and from a text file. The static
 * functions of TFDatabase forward to the one store that EnsureDataStore returns, so their callers
 * share the same entries. In the store, lines_ holds the text in order and index_ maps a
 * lower-case key to a position in it; a write updates both, and Open rebuilds the index after it
 * has swapped the lines. Numbers and texts are told apart by the quote after the first "=".
 */
#include "script/TFDatabase.h"

#include "base/TextParsers.h"
#include "script/GenericSupport.h"
#include "vcl/Format.h"
#include "vcl/TextHelpers.h"

#include <optional>

namespace ov {

namespace {

// The part of a line before its first "=", lower case; nothing without "=".
std::optional<std::string> LineKey(std::string_view line)
{
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return LowerCaseAscii(line.substr(0, equals));
}

bool HoldsLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

void TDataStore::Clear()
{
    lines_.clear();
    index_.clear();
}

// The pointer leads into lines_, so it holds only until the next write, Clear or Open.
const std::string* TDataStore::Find(std::string_view key) const
{
    const auto found = index_.find(LowerCaseAscii(key));
    return found == index_.end() ? nullptr : &lines_[found->second];
}

bool TDataStore::Contains(std::string_view key) const
{
    return Find(key) != nullptr;
}

// A new key takes the position lines_.size(), the place where push_back then puts its line; a
// known key keeps its position and loses its old line. Positions stay right because no single line
// is ever removed.
void TDataStore::Write(std::string_view key, std::string line)
{
    const auto [at, added] = index_.try_emplace(LowerCaseAscii(key), lines_.size());
    if (added)
        lines_.push_back(std::move(line));
    else
        lines_[at->second] = std::move(line);
}

void TDataStore::WriteNumber(std::string_view key, double value)
{
    std::string line(key);
    line += '=';
    line += vcl::FloatToStr(value);
    Write(key, std::move(line));
}

void TDataStore::WriteString(std::string_view key, std::string_view text)
{
    std::string line(key);
    line.reserve(key.size() + text.size() + 3);
    line += "=\"";
    line += text;
    line += '"';
    Write(key, std::move(line));
}

TDataStore::TReadKind TDataStore::Read(std::string_view key, std::string& text, double& number) const
{
    const std::string* line = Find(key);
    if (line == nullptr) return rkMissing;
    const size_t equals = line->find('=');
    if (equals == std::string::npos) return rkMissing;
    // Quotes inside a text survive, since just the outer two go: key="a"b" reads as a"b. A lone
    // quote after the "=" gives an empty text.
    const std::string_view rest = std::string_view(*line).substr(equals + 1);
    if (!rest.empty() && rest.front() == '"') {
        // The opening quote and the line's last character (the closing
        // quote as written) are dropped: key="ab reads as a.
        text = std::string(rest.substr(1, rest.size() >= 2 ? rest.size() - 2 : 0));
        return rkText;
    }
    number = TextToFloatLenient(rest);
    return rkNumber;
}

// try_emplace keeps the first line of a repeated key; later ones, like lines without "=", stay in
// lines_ and are saved again, but no lookup reaches them.
void TDataStore::Reindex()
{
    index_.clear();
    for (size_t i = 0; i < lines_.size(); ++i)
        if (std::optional<std::string> key = LineKey(lines_[i])) index_.try_emplace(std::move(*key), i);
}

bool TDataStore::Open(const std::string& path)
{
    const std::optional<std::string> text = ReadWholeScriptTextFile(path);
    if (!text) return false;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find_first_of("\r\n", start);
        if (end == std::string::npos) end = text->size();
        lines.emplace_back(text->substr(start, end - start));
        // A "\r\n" pair counts as one break, as does a lone "\r" or "\n". The text "a=1\r\n" gives
        // one line: start ends at 5, the size, so no empty line follows.
        if (end < text->size() && (*text)[end] == '\r' && end + 1 < text->size() && (*text)[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    lines_ = std::move(lines);
    Reindex();
    return true;
}

bool TDataStore::Save(const std::string& path) const
{
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return WriteScriptTextFile(path, text);
}

// With the key a=b and the number 1 the line is a=b=1; Read cuts at the first "=" and would parse
// b=1.
bool TDataStore::KeyReadsBack(std::string_view key)
{
    return key.find('=') == std::string_view::npos && !HoldsLineBreak(key);
}

bool TDataStore::TextReadsBack(std::string_view text)
{
    return !HoldsLineBreak(text);
}

TDataStore& EnsureDataStore()
{
    static TDataStore store;
    return store;
}

bool TFDatabase::Clear()
{
    EnsureDataStore().Clear();
    return true;
}

bool TFDatabase::Contains(std::string_view key)
{
    return EnsureDataStore().Contains(key);
}

bool TFDatabase::WriteNumber(std::string_view key, double value)
{
    EnsureDataStore().WriteNumber(key, value);
    return true;
}

bool TFDatabase::WriteString(std::string_view key, std::string_view text)
{
    EnsureDataStore().WriteString(key, text);
    return true;
}

int32_t TFDatabase::Read(std::string_view key, std::string& text, double& number)
{
    return EnsureDataStore().Read(key, text, number);
}

bool TFDatabase::Open(const std::string& path)
{
    return EnsureDataStore().Open(path);
}

bool TFDatabase::Save(const std::string& path)
{
    return EnsureDataStore().Save(path);
}

} // namespace ov
