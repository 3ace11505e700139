/*
 * Fills one table with asteroid and comet orbits from a folder and looks entries up by index or by
 * text. LoadFromFolder empties the table, lets each loader append its orbits and then records the
 * file sizes. FindByName turns the typed text into the 8-character packed form of the designation
 * field and scans the table, trying designation and name of each entry. The loading order
 * therefore decides which of several matches is returned.
 */
#include "atlas/TMinorPlanets.h"

#include "atlas/MinorPlanetDesignations.h"
#include "base/options/TOVOptions.h"
#include "platform/FileServices.h"
#include "platform/FolderListing.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <cstdio>

namespace ov {

TMinorPlanets GlobalMinorPlanets;

namespace {

// Text is a whole number from 1 to 999,999.
bool SmallOrderNumber(std::string_view text, int32_t& n)
{
    // Six digits at most keep the value well inside int32_t; "0" is turned down by the last test.
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), IsAsciiDigit)) return false;
    n = LeadingNumber(text, 0);
    return n >= 1;
}

// A file of Folder found without regard to case; Folder + Name when there is
// none, so that the caller's reader reports it missing.
std::string OrbitFile(const std::string& folder, std::string_view name)
{
    const std::string found = platform::FindFolderFile(folder, name);
    return found.empty() ? folder + std::string(name) : found;
}

} // namespace

// The vector keeps its capacity for the next load. The date and OrbitFilesSizeAtLoad are left
// alone.
void TMinorPlanets::Clear()
{
    Count = 0;
    Entries.clear();
    CometFileFound = false;
    SkippedLines = 0;
}

TMPItem* TMinorPlanets::GetEntry(int32_t index)
{
    if (IsEmpty()) return nullptr;
    // An index outside the table gives the nearest end, so IsComet also answers for such an index,
    // while the text getters below return an empty string.
    return &Entries[static_cast<size_t>(std::clamp(index, 0, Count - 1))];
}

const TMPItem* TMinorPlanets::GetEntry(int32_t index) const
{
    // The cast lets both overloads share the clamping; the other one changes nothing.
    return const_cast<TMinorPlanets*>(this)->GetEntry(index);
}

bool TMinorPlanets::IsComet(int32_t index) const
{
    const TMPItem* item = GetEntry(index);
    return item != nullptr && item->IsComet();
}

std::string TMinorPlanets::GetDesignation(int32_t index) const
{
    if (index < 0 || index >= Count) return {};
    std::string s(TrimText(Entries[static_cast<size_t>(index)].DesignationField()));
    // "K04A12B" has 7 characters and gets 5 blanks in front; "0433" stays as it is.
    if (s.size() > 5 && s.size() < 12) s.insert(0, 12 - s.size(), ' ');
    return s;
}

std::string TMinorPlanets::GetName(int32_t index) const
{
    if (index < 0 || index >= Count) return {};
    return std::string(TrimText(Entries[static_cast<size_t>(index)].NameField()));
}

std::string TMinorPlanets::GetFullName(int32_t index) const
{
    if (index < 0 || index >= Count) return {};
    const TMPItem& item = Entries[static_cast<size_t>(index)];
    std::string designation(TrimText(item.DesignationField()));
    if (item.IsComet() && !GlobalOptions.Atlas.MPCPackedFormat)
        designation = UnpackCometDesignation(designation);
    return designation + ' ' + GetName(index);
}

int32_t TMinorPlanets::FindByName(std::string_view name, bool cometsOnly) const
{
    const std::string_view trimmed = TrimText(name);
    if (trimmed.empty()) return -1;
    // "1 Ceres", "433 Eros": a number and a name together are not looked up.
    const size_t firstBlank = trimmed.find(' ');
    // Readable designations get past this test, their blank being at index 4 ("2004 AB12") or 6
    // ("C/2019 Y4").
    if (firstBlank >= 1 && firstBlank <= 3) return -1;

    std::string_view rest = trimmed;
    char cometLetter = 0;
    char fragment = 0;
    if (rest.size() >= 2 && (rest[0] == 'P' || rest[0] == 'C') && rest[1] == '/') {
        cometLetter = rest[0];
        rest.remove_prefix(2);
        const size_t dash = rest.find('-');
        // Setting bit 0x20 makes the capital small, as the packed form has it: A becomes a.
        if (dash != std::string_view::npos && dash >= 4 && dash + 1 < rest.size() &&
            IsAsciiUpper(rest[dash + 1]))
            fragment = static_cast<char>(rest[dash + 1] | 0x20);
    }

    // The readable provisional designation packed: "2004 AB12" gives K04A12B,
    // "C/2019 Y4-A" CK19Y04a.
    std::string packed;
    bool provisional = false;
    // The length test guarantees that rest[5] and rest[6] exist.
    if (rest.size() > 6 && rest[4] == ' ' && std::all_of(rest.begin(), rest.begin() + 4, IsAsciiDigit)) {
        const int32_t year = LeadingNumber(rest, 0);
        if (year >= 1901 && year <= 2099) {
            provisional = true;
            if (cometLetter != 0) packed += cometLetter;
            // The century becomes a letter: 19 + 55 is 'J', 20 + 55 is 'K'.
            packed += static_cast<char>(year / 100 + 55);
            packed += rest.substr(2, 2);
            packed += rest[5];
            if (cometLetter == 0) {
                packed += PackOrderNumber(LeadingNumber(rest, 7, 10));
                packed += rest[6];
            } else if (IsAsciiUpper(rest[6])) {
                // A comet with two letters keeps the second one in the last place instead of a
                // fragment: "P/2004 AB12" gives PK04A12B.
                packed += PackOrderNumber(LeadingNumber(rest, 7));
                packed += rest[6];
            } else {
                packed += PackOrderNumber(LeadingNumber(rest, 6, rest.find('-', 6)));
                // Without a fragment the last place is '0': "C/2019 Y4" gives CK19Y040.
                packed += fragment != 0 ? fragment : '0';
            }
        }
    }
    if (!provisional) {
        int32_t number = 0;
        char buffer[16];
        if (cometLetter == 0 && SmallOrderNumber(rest, number)) {
            const int digits = number <= 9999 ? 4 : number <= 99999 ? 5 : 6;
            // Padded with zeros to the digits and with blanks on the right to 8 characters: 433
            // gives "0433" and four blanks.
            std::snprintf(buffer, sizeof buffer, "%-8.*d", digits, number);
            packed = buffer;
        } else {
            // A packed designation or a name is taken as typed, less any prefix: "C/Hale-Bopp" is
            // searched as "Hale-Bopp".
            packed = std::string(rest);
        }
    }
    // The designation field is compared at its full 8 characters. The padding also counts in the
    // name comparison, so "Eros" does not match a name that goes on with another word.
    if (packed.size() < 8) packed.resize(8, ' ');
    // A provisional designation is compared with names in its readable form. Otherwise both views
    // point into packed, which must not change from here on.
    const std::string_view compared = provisional ? rest : std::string_view(packed);
    const std::string_view packed8 = std::string_view(packed).substr(0, 8);

    for (int32_t i = 0; i < Count; ++i) {
        const TMPItem& item = Entries[static_cast<size_t>(i)];
        if (cometsOnly && !item.IsComet()) continue;
        if (item.DesignationField() == packed8) return i;
        // The name begins with the text, letters in any case, and a blank follows.
        const std::string_view itemName = item.NameField();
        if (compared.size() <= itemName.size() &&
            SameTextIgnoringCase(itemName.substr(0, compared.size()), compared) &&
            (compared.size() == itemName.size() || itemName[compared.size()] == ' '))
            return i;
    }
    return -1;
}

int64_t TMinorPlanets::OrbitFilesSize(const std::string& folder)
{
    try {
        std::string dir = folder;
        if (!dir.empty() && dir.back() != '/') dir += '/';
        // A missing file counts as -1, so two missing files give -2, while an exception gives 0.
        return platform::FileSizeByName(OrbitFile(dir, kMpcOrbFileName)) +
               platform::FileSizeByName(OrbitFile(dir, GlobalOptions.Atlas.CometFileName()));
    } catch (const std::exception&) {
        return 0;
    }
}

bool TMinorPlanets::LoadFromFolder(std::string folder)
{
    Clear();
    if (folder.empty() || folder.back() != '/') folder += '/';
    bool loaded = false;
    try {
        const bool asteroids = LoadMpcOrb(OrbitFile(folder, kMpcOrbFileName));
        bool comets = LoadComets(OrbitFile(folder, GlobalOptions.Atlas.CometFileName()));
        // Set before the fallback is tried, so it speaks only of the file named in the options.
        CometFileFound = comets;
        if (!comets) comets = LoadComets(OrbitFile(folder, kFallbackCometFileName));
        loaded = asteroids || comets;
        // User comets are an addition: they are read only after another file has loaded, and their
        // result does not change the answer.
        if (loaded) LoadUserComets(OrbitFile(folder, kUserCometsFileName));
    } catch (const std::exception&) {
        loaded = false;
    }
    // Recorded after failed loads as well.
    OrbitFilesSizeAtLoad = OrbitFilesSize(folder);
    return loaded;
}

} // namespace ov
