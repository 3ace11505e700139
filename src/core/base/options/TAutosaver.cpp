/*
 * Keeps a list of "identifier%value" lines and moves it between memory and a file. The two config
 * methods build their path with ConfigFilePath. SetValue compares identifiers in their stored form
 * and does not encode them, so callers pass what EncodeIdent returned. EncodeIdent and DecodeIdent
 * walk the same alphabet and shift table in opposite directions, so changing either table makes
 * identifiers already in a file undecodable.
 */
#include "base/options/TAutosaver.h"

#include "base/options/OptionsIni.h"
#include "base/options/ProgramFolders.h"
#include "platform/TextFileUTF8.h"
#include "vcl/EOrvetica.h"
#include "vcl/TextHelpers.h"

#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

namespace ov {

TAutosaver GlobalAutosaver;

namespace {

// The characters of a plain identifier, which are also those of a scrambled one.
constexpr std::string_view kIdentChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ?_";
// How far each character moves along kIdentChars, by its position modulo 8.
// Any fixed values serve, as long as the program that writes the file is the
// one that reads it.
constexpr std::array<size_t, 8> kShifts{11, 29, 5, 17, 34, 2, 23, 8};

// The 38 characters are the modulus of the scrambling. Each shift must stay below it, or the
// subtraction in DecodeIdent could wrap below zero.
static_assert(kIdentChars.size() == 38);

// The identifier of a stored line: the text before its first "%".
std::string_view IdentifierOf(std::string_view line)
{
    const size_t percent = line.find('%');
    return percent == std::string_view::npos ? line : line.substr(0, percent);
}

} // namespace

std::string TAutosaver::ConfigFilePath(std::string_view folderName, std::string_view fileName)
{
    // No separator is inserted, so the folder has to end in one.
    return ConfigFolder(folderName, ExecutableFolder()) + std::string(fileName);
}

bool TAutosaver::LoadFromConfig(std::string_view folderName, std::string_view fileName)
{
    return LoadFromFile(ConfigFilePath(folderName, fileName));
}

bool TAutosaver::LoadFromFile(const std::string& path)
{
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::optional<std::vector<std::string>> lines = platform::LoadStringListUTF8(path);
    if (!lines) return false;
    Lines = std::move(*lines);
    return true;
}

bool TAutosaver::SaveToConfig(std::string_view folderName, std::string_view fileName) const
{
    return SaveStringListIfChanged(ConfigFilePath(folderName, fileName), Lines);
}

bool TAutosaver::SaveToFile(const std::string& path) const
{
    return platform::SaveStringListUTF8(path, Lines);
}

void TAutosaver::SetValue(const std::string& identifier, std::string_view value)
{
    if (identifier.empty()) return;
    std::string line = identifier + "%" + std::string(value);
    // Searching from the end finds the last duplicate; earlier ones stay as they are. A line
    // without "%" counts as all identifier, so it can match too.
    for (size_t i = Lines.size(); i-- > 0;) {
        if (IdentifierOf(Lines[i]) == identifier) {
            Lines[i] = std::move(line);
            return;
        }
    }
    Lines.push_back(std::move(line));
}

std::string TAutosaver::EncodeIdent(std::string_view formName, std::string_view controlName)
{
    std::string ident = UpperCaseAscii(std::string(formName) + "?" + std::string(controlName));
    for (size_t i = 0; i < ident.size(); ++i) {
        const size_t index = kIdentChars.find(ident[i]);
        if (index == std::string_view::npos) throw EOrvetica("EncodeIden");
        // Example: "A?B" has indexes 10, 36, 11; adding 11, 29, 5 modulo 38 gives 21, 27, 16,
        // stored as "LRG".
        ident[i] = kIdentChars[(index + kShifts[i % kShifts.size()]) % kIdentChars.size()];
    }
    return ident;
}

bool TAutosaver::DecodeIdent(std::string_view identifier, std::string& formName, std::string& controlName)
{
    std::string plain(identifier);
    for (size_t i = 0; i < plain.size(); ++i) {
        const size_t index = kIdentChars.find(plain[i]);
        if (index == std::string_view::npos) return false;
        const size_t shift = kShifts[i % kShifts.size()];
        // Adding 38 before subtracting keeps the unsigned value from wrapping: "L" gives (21 + 38
        // - 11) % 38 = 10, "A".
        plain[i] = kIdentChars[(index + kIdentChars.size() - shift) % kIdentChars.size()];
    }
    const size_t mark = plain.find('?');
    if (mark == std::string::npos || mark == 0 || mark + 1 == plain.size()) return false;
    formName = plain.substr(0, mark);
    controlName = plain.substr(mark + 1);
    return true;
}

} // namespace ov
