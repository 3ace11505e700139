/*
 * Loads a fixed-size star table once into a static state and answers lookups from it, by record
 * number or by a designation such as "61 Cyg". A marker in record 0 tells an unusable table from a
 * loaded one, and the lookups give nothing while it stands. Only the search by designation loads
 * the table itself; the lookups by number need LoadStarDesignations called earlier.
 */
#include "atlas/StarDesignations.h"

#include "atlas/Constellations.h"
#include "atlas/GreekLetters.h"
#include "atlas/TableFiles.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace ov {

namespace {

constexpr int16_t kUnavailableMag = 9900;
// Real records hold 1 to 88, so 99 can only be the marker.
constexpr uint8_t kUnavailableConstellation = 99;
constexpr int32_t kMaxSuperscript = 7;

struct TStarDesignationState
{
    // The table and a zero word after it.
    std::array<TStarDesignation, kStarDesignationCount + 1> Records{};
    bool Attempted = false;

    void SetMarker()
    {
        Records[0].Mag = kUnavailableMag;
        Records[0].Constellation = kUnavailableConstellation;
    }
};

TStarDesignationState& StarDesignationState()
{
    static TStarDesignationState state;
    return state;
}

} // namespace

std::string_view TStarDesignation::ProperName() const
{
    // The length byte is cut to the 17 characters that fit, so a larger value does not read past
    // Name. The view points into the record and lasts no longer than it.
    return {reinterpret_cast<const char*>(Name + 1), std::min<size_t>(Name[0], sizeof(Name) - 1)};
}

void LoadStarDesignations()
{
    TStarDesignationState& state = StarDesignationState();
    if (state.Attempted) return;
    // Set before the read, so a failed load is not tried again until ResetStarDesignations.
    state.Attempted = true;
    state.SetMarker();
    constexpr int64_t kBytes = kStarDesignationCount * static_cast<int64_t>(sizeof(TStarDesignation));
    const int64_t got = ReadTableFile(ProgramDataFile("orveticA.dat"), state.Records.data(), kBytes);
    // A partial read may have replaced record 0 and its marker, so the table is cleared and marked
    // again.
    if (got != kBytes && got > 0) {
        state.Records.fill(TStarDesignation{});
        state.SetMarker();
    }
}

bool StarDesignationsAvailable()
{
    const TStarDesignationState& state = StarDesignationState();
    // Before a load record 0 is all zeros and lacks the marker, so Attempted has to be tested too.
    return state.Attempted && state.Records[0].Constellation != kUnavailableConstellation;
}

const TStarDesignation* StarDesignationRecord(int32_t index)
{
    if (index < 0 || index >= kStarDesignationCount || !StarDesignationsAvailable()) return nullptr;
    return &StarDesignationState().Records[static_cast<size_t>(index)];
}

std::string StarDesignationText(const TStarDesignation& record, bool withName, bool symbol)
{
    if (withName && record.Name[0] != 0) return std::string(record.ProperName());
    if (record.Designation < kFirstBayerCode) return std::to_string(record.Designation);
    if (record.Designation > kLastBayerCode) return {};
    const int32_t letter = record.Designation - kFirstBayerCode;
    std::string text = symbol ? GreekLetterSymbol(letter) : GreekLetterName(letter);
    if (record.Superscript >= 1 && record.Superscript <= kMaxSuperscript)
        text += static_cast<char>('0' + record.Superscript);
    return text;
}

std::string StarDesignationAt(int32_t index)
{
    const TStarDesignation* r = StarDesignationRecord(index);
    if (r == nullptr) return {};
    std::string text =
        " - " + StarDesignationText(*r, false, false) + " " + ConstellationAbbreviation(r->Constellation);
    if (r->Name[0] != 0) text += " - " + std::string(r->ProperName());
    return text;
}

bool FindStarByConstellationDesignation(std::string_view text, double& ra, double& dec, double& mag)
{
    LoadStarDesignations();
    if (!StarDesignationsAvailable()) return false;
    const int32_t constellation = ConstellationOfDesignation(text);
    if (constellation < 0) return false;
    const std::string_view rest = TrimText(text.substr(0, text.size() - 3));
    int32_t number = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    int32_t designation = number;
    // The rest counts as a Flamsteed number only when all of it is one and positive: "61" gives
    // 61, while "Beta" fails the parse and is looked up as a Greek letter.
    if (ec != std::errc() || end != rest.data() + rest.size() || number <= 0) {
        const int32_t letter = GreekLetterIndex(rest);
        if (letter < 0) return false;
        designation = kFirstBayerCode + letter;
    } else if (number >= kFirstBayerCode) {
        // A typed 201 would otherwise match the code of a Greek letter.
        return false;
    }
    for (int32_t i = 0; i < kStarDesignationCount; ++i) {
        const TStarDesignation& r = StarDesignationState().Records[static_cast<size_t>(i)];
        if (r.Constellation != constellation || r.Designation != designation) continue;
        ra = r.RADeg();
        dec = r.DecDeg();
        mag = r.Mag / 100.0;
        return true;
    }
    return false;
}

void ResetStarDesignations()
{
    // Overwrites the records in place: pointers handed out earlier stay valid but then show zeros.
    StarDesignationState() = TStarDesignationState();
}

} // namespace ov
