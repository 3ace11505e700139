/*
 * Serves positions from several deep-sky lists, most of them unpacked from bitmap data blocks the
 * first time they are asked for. One function-local state holds those lists and the Sharpless
 * highlight. Lookups take numbers from 1, find the record through RecordNumber and scale its
 * stored integers to degrees; Dec is stored with 90 added, which the block lists and Sharpless
 * take off again. PK and PN G designations are first turned into an integer code, then searched
 * for in their list, and the index found is what the position getters expect.
 */
#include "atlas/DeepSkyLists.h"

#include "ui/BitmapPayload.h"
#include "ui/CatalogBitmaps.h"
#include "vcl/TextHelpers.h"

#include <vector>

namespace ov {

// No published positions of the Abell planetary nebulae ship with the
// program: every record is zero, which holds no nebula.
const std::array<TAbellPNRecord, kAbellPNCount> AbellPlanetaryNebulaTable{};

namespace {

// A list read from one data block of CatalogBitmaps on first use.
template <class TRecord, int32_t Count> class TPayloadList
{
public:
    std::span<TRecord> Records(const vcl::TBitmap& bitmap)
    {
        if (!attempted_) {
            // Set before the read, so a missing or unsuitable block is tried once and not again at
            // each lookup.
            attempted_ = true;
            // The read goes into a separate block that replaces records_ only on success; after a
            // failure the list stays empty.
            std::vector<TRecord> block(Count);
            if (ReadBitmapPayload(bitmap, block.data(), Count * static_cast<int32_t>(sizeof(TRecord))))
                records_ = std::move(block);
        }
        return records_;
    }

private:
    bool attempted_ = false;
    std::vector<TRecord> records_;
};

struct TDeepSkyListsState
{
    TPayloadList<TUgcRecord, kUgcCount> Ugc;
    TPayloadList<TAcoRecord, kAcoCount> Aco;
    TPayloadList<TNebulaRecord, kPKCount> PK;
    TPayloadList<TNebulaRecord, kPNGCount> PNG;
    int32_t SharplessHighlight = 0;
};

TDeepSkyListsState& DeepSkyListsState()
{
    static TDeepSkyListsState state;
    return state;
}

// Record N - 1 of a list, or null.
template <class TRecord> const TRecord* RecordNumber(std::span<TRecord> records, int32_t n)
{
    // An empty list fails this test for every n, which is how a list without data answers "not
    // found".
    if (n < 1 || n > static_cast<int32_t>(records.size())) return nullptr;
    return &records[static_cast<size_t>(n - 1)];
}

constexpr size_t kNoPosition = std::string_view::npos;

bool NoPosition(double& ra, double& dec)
{
    ra = 0.0;
    dec = 0.0;
    return false;
}

bool NebulaPosition(const TNebulaRecord* r, double& ra, double& dec)
{
    if (r == nullptr) return NoPosition(ra, dec);
    // Units of 1/600 degree: RA 54000 is 90 degrees, and Dec 54000 is 90 - 90 = 0, the equator.
    ra = r->RA / 600.0;
    dec = r->Dec / 600.0 - 90.0;
    return true;
}

// The code of a designation: its digits as one number, the sign at SignAt
// as the digit 0 or 9, a point at ZeroPointAt as the digit 0, a point at
// DropPointAt left out, and a leading 0 as 8. False for any other character
// or a sign or point elsewhere.
bool DesignationCode(std::string_view text, size_t signAt, size_t zeroPointAt, size_t dropPointAt,
                     int32_t& code)
{
    // Both parsers fix the text length, so at most nine digits remain after the dropped point and
    // the cast to int32_t below loses nothing.
    int64_t value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int32_t digit = 0;
        if (i == signAt) {
            if (c != '+' && c != '-') return false;
            // The sign takes a digit place of its own, so 001-02.1 becomes 8019021 while 001+02.1
            // becomes 8010021.
            digit = c == '+' ? 0 : 9;
        } else if (i == zeroPointAt || i == dropPointAt) {
            if (c != '.') return false;
            if (i == dropPointAt) continue;
        } else if (c >= '0' && c <= '9') {
            digit = c - '0';
            // A leading 0 would vanish from the number and shift every digit place that
            // PKDesignationText counts on.
            if (i == 0 && digit == 0) digit = 8;
        } else {
            return false;
        }
        value = value * 10 + digit;
    }
    code = static_cast<int32_t>(value);
    return true;
}

int32_t FindNebula(std::span<const TNebulaRecord> records, std::string_view text,
                   bool (*parse)(std::string_view, int32_t&))
{
    text = TrimText(text);
    // Drops the two list letters and the blanks after them. A text too short for that becomes
    // empty, which the parsers reject by length.
    text = TrimText(text.size() > 2 ? text.substr(2) : std::string_view());
    int32_t code = 0;
    if (!parse(text, code)) return -1;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].Code == code) return static_cast<int32_t>(i) + 1;
    return -1;
}

} // namespace

std::span<TUgcRecord> UgcRecords()
{
    // Marks set through this span change the list's own copy in memory, not the bitmap, and last
    // until ResetDeepSkyLists.
    return DeepSkyListsState().Ugc.Records(CatalogBitmaps().BMPCatU2);
}

std::span<const TAcoRecord> AcoRecords()
{
    return DeepSkyListsState().Aco.Records(CatalogBitmaps().BMPCatACO);
}

std::span<TNebulaRecord> PKRecords()
{
    return DeepSkyListsState().PK.Records(CatalogBitmaps().BMPCatP1);
}

std::span<const TNebulaRecord> PNGRecords()
{
    return DeepSkyListsState().PNG.Records(CatalogBitmaps().BMPCatP2);
}

bool GetUGCObject(int32_t n, double& ra, double& dec)
{
    const TUgcRecord* r = RecordNumber(UgcRecords(), n);
    if (r == nullptr) return NoPosition(ra, dec);
    ra = r->RA() / 1200.0;
    dec = r->Dec() / 1200.0 - 90.0;
    return true;
}

bool GetACOCluster(int32_t n, double& ra, double& dec)
{
    const TAcoRecord* r = RecordNumber(AcoRecords(), n);
    if (r == nullptr) return NoPosition(ra, dec);
    // RA 4000 is 100 degrees; Dec 5400 arcminutes is 90 - 90 = 0.
    ra = r->RA * 0.025;
    dec = r->Dec / 60.0 - 90.0;
    return true;
}

bool GetPKNebula(int32_t i, double& ra, double& dec)
{
    return NebulaPosition(RecordNumber(std::span<const TNebulaRecord>(PKRecords()), i), ra, dec);
}

bool GetPNGNebula(int32_t i, double& ra, double& dec)
{
    return NebulaPosition(RecordNumber(PNGRecords(), i), ra, dec);
}

bool GetAbellPlanetaryNebula(int32_t n, double& ra, double& dec)
{
    const TAbellPNRecord* r = RecordNumber(std::span<const TAbellPNRecord>(AbellPlanetaryNebulaTable), n);
    // A record of zeros counts as no nebula, so the number is in range but still answers "not
    // found".
    if (r == nullptr || (r->RAHours == 0.0f && r->Dec == 0.0f)) return NoPosition(ra, dec);
    ra = r->RAHours * 15.0;
    dec = r->Dec;
    return true;
}

bool ParsePKDesignation(std::string_view text, int32_t& code)
{
    if (text.size() != 8 && text.size() != 9) return false;
    // Positions count from 0. kNoPosition matches no index, so PK text has no point that is
    // written as 0.
    return DesignationCode(text, 3, kNoPosition, 6, code);
}

bool ParsePNGDesignation(std::string_view text, int32_t& code)
{
    if (text.size() != 10) return false;
    return DesignationCode(text, 5, 3, 8, code);
}

std::string PKDesignationText(int32_t code)
{
    std::string digits = std::to_string(code);
    // Longer codes have at least seven digits, which the fixed places below need.
    if (digits.size() <= 6) return digits;
    // Undoes DesignationCode: 8019021 gives "001", "-", "02", "." and "1". Any digits from the
    // seventh on follow the point.
    if (digits[0] == '8') digits[0] = '0';
    std::string text = digits.substr(0, 3);
    text += digits[3] == '9' ? '-' : '+';
    text += digits.substr(4, 2);
    text += '.';
    text += digits.substr(6);
    return text;
}

int32_t FindPKNebula(std::string_view text)
{
    return FindNebula(PKRecords(), text, ParsePKDesignation);
}

int32_t FindPNGNebula(std::string_view text)
{
    return FindNebula(PNGRecords(), text, ParsePNGDesignation);
}

bool GetSharplessObject(int32_t n, double& ra, double& dec, int32_t& brightnessClass, bool& hidden,
                        bool& highlighted)
{
    const TSharplessRecord* r = RecordNumber(std::span<const TSharplessRecord>(SharplessTable), n);
    // A number outside the table leaves the output arguments as they were, without the zeros the
    // other getters write.
    if (r == nullptr) return false;
    ra = r->RA / 180.0;
    dec = r->Dec / 360.0 - 90.0;
    // Info 0x2C is class 12 with the hidden bit set.
    brightnessClass = r->Info & 0x1F;
    hidden = (r->Info & 0x20) != 0;
    // The "none" value 0 matches no object, since n is at least 1 here.
    highlighted = DeepSkyListsState().SharplessHighlight == n;
    return true;
}

void SetSharplessHighlight(int32_t n, bool on)
{
    DeepSkyListsState().SharplessHighlight = on ? n : 0;
}

void ResetDeepSkyLists()
{
    // Spans handed out earlier are invalid after this. The cleared attempt flags make the next
    // access read the blocks again.
    DeepSkyListsState() = TDeepSkyListsState();
}

} // namespace ov
