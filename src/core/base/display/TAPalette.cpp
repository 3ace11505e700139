/*
 * Fills the 256 palette colours and their packed pixel form. SetKind and LoadFromFile take the
 * same path: Clear resets the entries to greys with fixed ends, the stops are written and marked
 * as set, Interpolate fills the gaps between them, and Pack derives Packed. Interpolate leaves the
 * entries marked as set, so a new group of stops needs Clear first. SetEntry alone does not touch
 * Packed; Interpolate or Pack has to follow.
 */
#include "base/display/TAPalette.h"

#include "vcl/Rounding.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <istream>

namespace ov {

namespace {

struct TStop
{
    int32_t Index;
    uint32_t Colour;
};

// The colour stops of the built-in kinds 2..5; the ends not listed stay
// black and white.
constexpr TStop kColorStops[] = {{0, 0x200020}, {100, 0xE040E0}, {200, 0xFFFF00}, {255, 0xFFFFC0}};
constexpr TStop kFlameStops[] = {{85, 0xFF0000}, {170, 0xFFFF00}};
constexpr TStop kRainbowStops[] = {{63, 0x0000FF}, {127, 0x00FF00}, {191, 0xFF0000}, {223, 0xFFFF00}};
constexpr TStop kJazzStops[] = {
    {42, 0xFF0000}, {85, 0x0000FF}, {127, 0x00FF00}, {170, 0x007FFF}, {223, 0xFF3F3F}};

// Whitespace-separated integers of a text stream, read as a Pascal text file
// reads them: a token that is not an integer, or the end of the file, is a
// read error.
class TIntReader
{
public:
    explicit TIntReader(std::istream& in) : in_(in) {}

    void SkipLine()
    {
        for (int c = in_.get(); c != EOF && c != '\n'; c = in_.get()) {
        }
    }

    bool Read(int32_t& value)
    {
        int c = in_.get();
        while (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            c = in_.get();
        std::string token;
        // A longer token cannot be a 32-bit integer.
        constexpr size_t kLongest = 12;
        while (c != EOF && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            if (token.size() > kLongest) return false;
            token += static_cast<char>(c);
            c = in_.get();
        }
        // The character that ended the token goes back, so that SkipLine after a record's fourth
        // number finds the end of that same line and does not swallow the next record.
        if (c != EOF) in_.unget();
        if (token.empty()) return false;
        // from_chars refuses a leading plus, so it is skipped here; comparing end with last then
        // rejects tokens such as 12x.
        const char* first = token.data() + (token[0] == '+' ? 1 : 0);
        const char* last = token.data() + token.size();
        const auto [end, error] = std::from_chars(first, last, value);
        return error == std::errc() && end == last;
    }

private:
    std::istream& in_;
};

} // namespace

TAPalette::TAPalette()
{
    SetKind(kGray, 0);
}

void TAPalette::SetKind(int32_t kind, int32_t bands)
{
    if (kind == kSawTooth) {
        // Fewer than 2 bands never reach the division by bands below, which 0 would break.
        if (bands < kMinBands) kind = kGray;
        bands = std::min(bands, kMaxBands);
    }
    Kind = static_cast<uint8_t>(kind);
    Clear();
    const auto setStops = [this](const auto& stops) {
        for (const TStop& s : stops)
            SetEntry(s.Index, s.Colour);
    };
    switch (kind) {
    case kNegative:
        // Interpolating between the swapped ends inverts the ramp: entry 100 becomes 255 - 100 =
        // 155.
        SetEntry(0, 0xFFFFFF);
        SetEntry(kEntries - 1, 0x000000);
        break;
    case kColor:
        setStops(kColorStops);
        break;
    case kFlame:
        setStops(kFlameStops);
        break;
    case kRainbow:
        setStops(kRainbowStops);
        break;
    case kJazz:
        setStops(kJazzStops);
        break;
    case kSawTooth: {
        // Four bands give w = 64: white at 63, 127 and 191, black right after each, and the last
        // ramp runs to the white end at 255.
        const int32_t w = kEntries / bands;
        for (int32_t s = w; s <= kEntries - 2; s += w) {
            SetEntry(s - 1, 0xFFFFFF);
            SetEntry(s, 0x000000);
        }
        break;
    }
    default:
        break;
    }
    Interpolate();
}

void TAPalette::SetEntry(int32_t i, uint32_t colour)
{
    if (i < 0 || i >= kEntries) return;
    Entries[i] = TEntry{static_cast<int32_t>((colour >> 16) & 255), static_cast<int32_t>((colour >> 8) & 255),
                        static_cast<int32_t>(colour & 255), true};
}

bool TAPalette::LoadFromFile(const std::string& fileName)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) return false;
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return false;
    // From here on the old colours are gone, even when the result is false.
    Clear();
    TIntReader reader(file);
    reader.SkipLine();
    int32_t records = 0;
    // No SkipLine follows the count, so the first record may stand on the same line, and other
    // text there is a read error.
    bool ok = reader.Read(records);
    int32_t stored = 0;
    for (int32_t r = 0; ok && r < records; ++r) {
        int32_t v[4];
        for (int32_t& x : v) {
            if (ok) ok = reader.Read(x);
        }
        if (!ok) break;
        reader.SkipLine();
        // An ignored record still uses up one of the announced records but does not raise stored,
        // so a file with no other records returns false.
        if (v[0] < 0 || v[0] >= kEntries) continue;
        // A channel outside 0..255 would spill into its neighbours and the
        // transparency byte once packed.
        Entries[v[0]] =
            TEntry{std::clamp(v[1], 0, 255), std::clamp(v[2], 0, 255), std::clamp(v[3], 0, 255), true};
        ++stored;
    }
    Kind = kFromFile;
    Interpolate();
    return ok && stored > 0;
}

void TAPalette::Clear()
{
    for (int32_t i = 0; i < kEntries; ++i)
        Entries[i] = TEntry{i, i, i, false};
    Entries[0].IsSet = true;
    Entries[kEntries - 1].IsSet = true;
}

int32_t TAPalette::NextSetEntry(int32_t i) const
{
    for (int32_t j = std::max(i, 0); j < kEntries; ++j) {
        if (Entries[j].IsSet) return j;
    }
    return kEntries - 1;
}

void TAPalette::Interpolate()
{
    int32_t above = NextSetEntry(1);
    int32_t below = 0;
    for (int32_t i = 1; i < kEntries - 1; ++i) {
        TEntry& e = Entries[i];
        if (e.IsSet) {
            below = i;
            continue;
        }
        // below moves only to entries that were set beforehand, since a filled entry is marked
        // after its turn; each gap is thus drawn between its original stops. In the flame palette
        // entry 100 lies 15 / 85 of the way from 85 to 170, so its G is 45.
        if (i > above) above = NextSetEntry(i);
        const TEntry& a = Entries[above];
        const TEntry& b = Entries[below];
        if (below >= above) {
            e.R = RoundClamped((b.R + a.R) / 2.0);
            e.G = RoundClamped((b.G + a.G) / 2.0);
            e.B = RoundClamped((b.B + a.B) / 2.0);
        } else {
            const double x =
                (std::min(above, std::max(i, below)) - below) / static_cast<double>(above - below);
            e.R = RoundClamped(x * a.R + (1 - x) * b.R);
            e.G = RoundClamped(x * a.G + (1 - x) * b.G);
            e.B = RoundClamped(x * a.B + (1 - x) * b.B);
        }
        e.IsSet = true;
    }
    Pack();
}

void TAPalette::Pack()
{
    for (int32_t i = 0; i < kEntries; ++i) {
        const TEntry& e = Entries[i];
        Packed[i] = static_cast<uint32_t>(e.R) * 65536u + static_cast<uint32_t>(e.G) * 256u +
                    static_cast<uint32_t>(e.B);
    }
}

void TAPalette::AssignTo(TAPalette& other) const
{
    if (&other == this) return;
    other.Entries = Entries;
    other.Kind = Kind;
    // Packed is rebuilt rather than copied, so entries changed by SetEntry show in the copy even
    // if this palette was not packed since.
    other.Pack();
}

} // namespace ov
