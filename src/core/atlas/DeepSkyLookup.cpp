/*
 * Turns a typed designation into a position, magnitude, item number and kind. FindDeepSkyObject
 * accepts the text only if its leading letters are a known prefix, picks the list from the first
 * two letters, extracts the number and suffix, and lets FindInList ask that list. Messier numbers
 * are redirected to NGC or IC numbers, and those come either from the OpenNGC file or from the
 * program's own table, as UseProgramNGCTable decides on each call. Results gather in a TDeepResult
 * and are copied out at the end, so a failed lookup returns its defaults.
 */
#include "atlas/DeepSkyLookup.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/DeepSkyLists.h"
#include "atlas/DeepSkyTable.h"
#include "atlas/TLedaCatalog.h"
#include "atlas/TNGCIC.h"
#include "base/options/TOVOptions.h"
#include "vcl/EOrvetica.h"
#include "vcl/TextHelpers.h"

#include <array>
#include <string>

namespace ov {

namespace {

enum class TDeepList
{
    None,
    Aco,
    AbellPN,
    IC,
    PGC,
    Messier,
    NGC,
    PNG,
    PK,
    Sharpless,
    Ugc,
};

// Compared as whole words. A prefix added here also needs a case in DeepListOf, or its texts are
// recognised but never found.
constexpr std::array<std::string_view, 15> kDeepSkyPrefixes = {
    "N", "NGC", "I", "IC", "M", "MESS", "U", "UGC", "PGC", "LEDA", "SH", "ABE", "ACO", "PK", "PN"};

// M40 (Winnecke 4) and M45 (the Pleiades) have no NGC number.
constexpr double kM40RA = 185.6, kM40Dec = 58.083333;
constexpr double kM45RA = 56.75, kM45Dec = 24.116667;
// Seven digits keep the number at 9999999 or less, well inside int32_t.
constexpr size_t kDeepNumberDigits = 7;
constexpr size_t kDeepSuffixLength = 4;

TDeepList DeepListOf(std::string_view text)
{
    // The text must have at least two characters and be in upper case; FindDeepSkyObject sees to
    // both. Two letters are enough because the full prefix was matched before.
    const char a = text[0], b = text[1];
    switch (a) {
    case 'A':
        return b == 'C' ? TDeepList::Aco : b == 'B' ? TDeepList::AbellPN : TDeepList::None;
    case 'I':
        return TDeepList::IC;
    case 'L':
        return b == 'E' ? TDeepList::PGC : TDeepList::None;
    case 'M':
        return TDeepList::Messier;
    case 'N':
        return TDeepList::NGC;
    case 'P':
        return b == 'N'   ? TDeepList::PNG
               : b == 'K' ? TDeepList::PK
               : b == 'G' ? TDeepList::PGC
                          : TDeepList::None;
    case 'S':
        return b == 'H' ? TDeepList::Sharpless : TDeepList::None;
    case 'U':
        return TDeepList::Ugc;
    default:
        return TDeepList::None;
    }
}

// "SH2-155", "SH 2-155" and "SH2 155" all end in the number alone.
std::string_view SharplessNumberText(std::string_view text)
{
    // Without this the 2 of "SH2-155" would be read as the object's number. Text in other forms
    // passes unchanged, so "SH 155" gives 155.
    if (text.substr(2, 3) == " 2-") return text.substr(std::min<size_t>(5, text.size()));
    if (text.substr(2, 2) == "2-") return text.substr(std::min<size_t>(4, text.size()));
    if (text.substr(2, 2) == "2 " && text.size() > 4) return text.substr(4);
    return text;
}

// The number from the first digit on (at most 7 characters, ended by the
// first non-digit) and the up to 4 characters after the text's last digit.
bool DesignationNumber(std::string_view text, int32_t& n, std::string_view& suffix)
{
    // "NGC 224A" gives 224 and the suffix "A"; "M 31" gives 31 and an empty suffix.
    size_t first = 0;
    while (first < text.size() && !IsAsciiDigit(text[first]))
        ++first;
    if (first == text.size()) return false;
    n = 0;
    for (size_t i = first; i < text.size() && i < first + kDeepNumberDigits && IsAsciiDigit(text[i]); ++i)
        n = n * 10 + (text[i] - '0');
    size_t last = text.size();
    // Stops without a bounds test because the search above has already found a digit.
    while (!IsAsciiDigit(text[last - 1]))
        --last;
    suffix = text.substr(last, kDeepSuffixLength);
    return true;
}

// The defaults are the "not found" answer. A list that knows no magnitude, item or kind leaves
// that default in place.
struct TDeepResult
{
    double RA = 0.0;
    double Dec = 0.0;
    double Mag = 99.0;
    int32_t Item = -1;
    int32_t Kind = -1;
};

bool FindNGCOrIC(bool ic, int32_t n, std::string_view suffix, TDeepResult& out)
{
    if (n < 1 || n > (ic ? kICMaxNumber : kNGCMaxNumber)) return false;
    if (!UseProgramNGCTable()) {
        TNGCIC& ngc = NGCInstance();
        try {
            ngc.LoadCsv();
        } catch (const EOrvetica&) {
            return false;
        }
        // A suffix that does not start with a letter is dropped, so trailing punctuation does not
        // spoil the search.
        if (suffix.empty() || suffix[0] < 'A' || suffix[0] > 'Z') suffix = {};
        const int32_t i = ngc.FindByNumber(ic, n, suffix);
        if (i < 0) return false;
        const TNGCRecord& r = ngc.Records[static_cast<size_t>(i)];
        out.RA = r.RADeg();
        out.Dec = r.DecDeg();
        out.Mag = r.Mag;
        out.Kind = r.Kind;
        out.Item = kDeepItemOpenNGC + i;
        return true;
    }
    // The program's table holds the IC objects right after the NGC ones: NGC 1 is record 0, IC 1
    // is record kNGCMaxNumber. The suffix plays no part here.
    const int32_t record = (ic ? kNGCMaxNumber : 0) + n - 1;
    if (!GetDeepSkyObject(record, out.RA, out.Dec, out.Mag, out.Kind)) return false;
    out.Item = record;
    return true;
}

bool FindMessier(int32_t n, TDeepResult& out)
{
    if (n < 1 || n > kMessierCount) return false;
    const int32_t entry = MessierIndex[static_cast<size_t>(n - 1)];
    // These two are answered from the constants above, with the magnitude left at 99 and the item
    // at -1.
    if (entry == kMessierNoNumber || entry == kMessierPleiades) {
        const bool m40 = entry == kMessierNoNumber;
        out.RA = m40 ? kM40RA : kM45RA;
        out.Dec = m40 ? kM40Dec : kM45Dec;
        out.Kind = m40 ? kSkyKindStar : kSkyKindOpenCluster;
        return true;
    }
    // M31's entry 224 is NGC 224. An entry above kNGCMaxNumber, such as M25's 12565, is an IC
    // number with kNGCMaxNumber added.
    return entry <= kNGCMaxNumber ? FindNGCOrIC(false, entry, {}, out)
                                  : FindNGCOrIC(true, entry - kNGCMaxNumber, {}, out);
}

bool FindInList(TDeepList list, std::string_view text, int32_t n, std::string_view suffix, TDeepResult& out)
{
    switch (list) {
    case TDeepList::Sharpless: {
        int32_t brightnessClass = 0;
        bool hidden = false, highlighted = false;
        if (!GetSharplessObject(n, out.RA, out.Dec, brightnessClass, hidden, highlighted)) return false;
        // The brightness class stands in for a magnitude here; the other lists in this switch,
        // apart from Messier, NGC and IC, leave it at 99.
        out.Mag = brightnessClass;
        out.Kind = kSkyKindDiffuseNebula;
        // Numbers start at 1 and items at the list's base, so SH2-155 is item 20154.
        out.Item = kDeepItemSharpless + n - 1;
        return true;
    }
    case TDeepList::AbellPN:
        if (!GetAbellPlanetaryNebula(n, out.RA, out.Dec)) return false;
        out.Kind = kSkyKindPlanetaryNebula;
        out.Item = kDeepItemAbellPN + n - 1;
        return true;
    // No kind is set for a cluster, so it stays -1.
    case TDeepList::Aco:
        if (!GetACOCluster(n, out.RA, out.Dec)) return false;
        out.Item = kDeepItemAco + n - 1;
        return true;
    case TDeepList::PK:
    case TDeepList::PNG: {
        const bool pk = list == TDeepList::PK;
        // PK and PN G are searched by the whole designation, not by n, which holds just its first
        // run of digits.
        const int32_t i = pk ? FindPKNebula(text) : FindPNGNebula(text);
        if (i < 0 || !(pk ? GetPKNebula(i, out.RA, out.Dec) : GetPNGNebula(i, out.RA, out.Dec))) return false;
        out.Kind = kSkyKindPlanetaryNebula;
        out.Item = (pk ? kDeepItemPK : kDeepItemPNG) + i - 1;
        return true;
    }
    case TDeepList::Ugc:
        if (!GetUGCObject(n, out.RA, out.Dec)) return false;
        out.Kind = kSkyKindGalaxy;
        out.Item = kDeepItemUgc + n - 1;
        return true;
    case TDeepList::PGC: {
        const int32_t i = FindPGC(n, out.RA, out.Dec);
        if (i < 0) return false;
        out.Kind = kSkyKindGalaxy;
        out.Item = kDeepItemPGC + i;
        return true;
    }
    case TDeepList::Messier:
        return FindMessier(n, out);
    case TDeepList::NGC:
    case TDeepList::IC:
        return FindNGCOrIC(list == TDeepList::IC, n, suffix, out);
    case TDeepList::None:
        break;
    }
    return false;
}

// The OpenNGC file is absent (the user's own download) and the program's
// table is there to answer in its place.
bool ProgramTableStandsIn()
{
    TNGCIC& ngc = NGCInstance();
    try {
        ngc.LoadCsv();
    } catch (const EOrvetica&) {
        // A load that throws does not bring in the program's table; only a load that leaves no
        // records does.
        return false;
    }
    return ngc.Count == 0 && LoadDeepSkyTable();
}

} // namespace

bool UseProgramNGCTable()
{
    // With the option on, the OpenNGC file is not even loaded.
    return GlobalOptions.Atlas.OrveticaNGC || ProgramTableStandsIn();
}

std::string NGCTableInUseNote(bool programTableChosen)
{
    if (programTableChosen || !ProgramTableStandsIn()) return {};
    return "OpenNGC not installed: Orvetica 7/8 in use";
}

bool IsDeepSkyDesignation(std::string_view text)
{
    // Six characters hold the longest prefix, four letters, with room to see that a longer word
    // such as "ABELL" is a different one.
    const std::string head = UpperCaseAscii(TrimText(TrimText(text).substr(0, 6)));
    size_t letters = 0;
    while (letters < head.size() && head[letters] >= 'A' && head[letters] <= 'Z')
        ++letters;
    const std::string_view prefix(head.data(), letters);
    for (const std::string_view p : kDeepSkyPrefixes)
        if (p == prefix) return true;
    return false;
}

bool FindDeepSkyObject(std::string_view text, double& ra, double& dec, double& mag, int32_t& itemNumber,
                       int32_t& kind)
{
    // GetDeepSkyObject reads the records without loading them, so the table has to be loaded
    // before any lookup.
    LoadDeepSkyTable();
    TDeepResult result;
    bool found = false;
    if (!text.empty() && IsDeepSkyDesignation(text)) {
        const std::string upper = UpperCaseAscii(TrimText(text));
        if (upper.size() >= 2) {
            const TDeepList list = DeepListOf(upper);
            // This view and the suffix point into upper, which must outlive the FindInList call.
            std::string_view numberText = upper;
            if (list == TDeepList::Sharpless) numberText = SharplessNumberText(numberText);
            int32_t n = 0;
            std::string_view suffix;
            if (list != TDeepList::None && DesignationNumber(numberText, n, suffix))
                found = FindInList(list, upper, n, suffix, result);
        }
    }
    // A failed search may already have written part of the result; this restores the defaults.
    if (!found) result = TDeepResult();
    ra = result.RA;
    dec = result.Dec;
    mag = result.Mag;
    itemNumber = result.Item;
    kind = result.Kind;
    return found;
}

} // namespace ov
