#include "atlas/TNGCIC.h"

#include "atlas/TableFiles.h"
#include "platform/FileServices.h"
#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ov {

namespace {

struct TNGCKindCode
{
    char Code[2];
    uint8_t Kind;
};

constexpr TNGCKindCode kNGCKindCodes[] = {
    {{'*', ';'}, 13}, {{'*', '*'}, 13}, {{'*', 'A'}, 13}, {{'O', 'C'}, 3},  {{'G', 'C'}, 1},
    {{'C', 'l'}, 4},  {{'G', ';'}, 0},  {{'G', 'P'}, 14}, {{'G', 'T'}, 14}, {{'G', 'G'}, 14},
    {{'P', 'N'}, 2},  {{'H', 'I'}, 4},  {{'D', 'r'}, 4},  {{'E', 'm'}, 4},  {{'N', 'e'}, 4},
    {{'R', 'f'}, 4},  {{'S', 'N'}, 4},  {{'N', 'o'}, 6},  {{'D', 'u'}, 12}, {{'O', 't'}, 6}};

// The whole file is read at once; a catalogue line is some 300 bytes, so
// this holds far more lines than records are kept.
constexpr int64_t kNGCFileMaxBytes = 64 << 20;
// A line starting this close to the end of the file is not read.
constexpr size_t kNGCTailBytes = 50;
constexpr int32_t kNGCMaxNameLength = 16;
constexpr int32_t kNGCMaxTypeLength = 6;
constexpr uint8_t kNGCDefaultPA = 90;
// Magnitudes from V only: fainter than this is kept as this, with the
// object's size codes at most 25 (an outline of 150 units).
constexpr double kNGCFaintV = 16.0;
constexpr uint8_t kNGCFaintSizeCode = 25;
constexpr double kNGCNoMagnitude = 99.0;
constexpr double kNGCVToB = 0.9999;

// The one object OpenNGC places wrongly (RA 3h 28m 55.20s, +31 22' 12.0"),
// and where it belongs.
constexpr int32_t kNGCMisplacedRA = 1253520, kNGCMisplacedDec = 1129320;
constexpr int32_t kNGCCorrectedRA = 1255100, kNGCCorrectedDec = 1127160;

// A line that gave no record: its error text, or none for a line without a
// position, which is skipped silently.
struct TNGCLineError
{
    const char* Text = nullptr;
    char Kind[2] = {0, 0};
};

// Reads the fields of one line, each up to its ";" or the end of the line.
class TNGCFields
{
public:
    explicit TNGCFields(std::string_view line) : line_(line) {}

    std::string_view Next()
    {
        const size_t end = std::min(line_.find(';', pos_), line_.size());
        const std::string_view field =
            pos_ < line_.size() ? line_.substr(pos_, end - pos_) : std::string_view();
        pos_ = end + 1;
        return field;
    }

private:
    std::string_view line_;
    size_t pos_ = 0;
};

// The digits of Text as one number, a "." skipped; false for any other
// character (or more digits than any field has).
bool NGCDigits(std::string_view text, int32_t& value)
{
    constexpr size_t kMaxDigits = 9;
    value = 0;
    size_t digits = 0;
    for (const char c : text) {
        if (c == '.') continue;
        if (c < '0' || c > '9' || ++digits > kMaxDigits) return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// An axis or magnitude with two decimals ("177.83"): hundredths, or -1 when
// the field is empty. False when the point is not third from the end.
bool NGCHundredths(std::string_view text, int32_t& value, const char*& error, const char* fieldError)
{
    value = -1;
    if (text.empty()) return true;
    if (text.size() < 3 || text[text.size() - 3] != '.') {
        error = fieldError;
        return false;
    }
    if (!NGCDigits(text, value)) {
        error = "NGC NUM";
        return false;
    }
    return true;
}

uint8_t NGCSizeCode(int32_t hundredths)
{
    return static_cast<uint8_t>(std::min(RoundClamped(std::sqrt(2.4 * hundredths)), 255));
}

// "hh:mm:ss.ss" or "hh:mm:ss.s" into hundredths of a second of time.
bool NGCRightAscension(std::string_view text, int32_t& ra, const char*& error)
{
    int32_t h = 0, m = 0, s = 0;
    if (!NGCDigits(text.substr(0, 2), h) || !NGCDigits(text.substr(3, 2), m) ||
        !NGCDigits(text.substr(6), s)) {
        error = "NGC NUM";
        return false;
    }
    if (text.size() == 10) s *= 10;
    if (h > 23 || m > 59 || s >= 6000) {
        error = "NGC RA";
        return false;
    }
    ra = h * 360000 + m * 6000 + s;
    return true;
}

// "+dd:mm:ss.s" or "+dd:mm:ss" into tenths of an arcsecond.
bool NGCDeclination(std::string_view text, int32_t& dec, const char*& error)
{
    if (text.size() != 11 && text.size() != 9) {
        error = "NGC DE ?";
        return false;
    }
    int32_t d = 0, m = 0, s = 0;
    if (!NGCDigits(text.substr(1, 2), d) || !NGCDigits(text.substr(4, 2), m) ||
        !NGCDigits(text.substr(7), s)) {
        error = "NGC NUM";
        return false;
    }
    if (text.size() == 9) s *= 10;
    if (d >= 90 || m >= 60 || s >= 600 || (text[0] != '+' && text[0] != '-')) {
        error = "NGC DE";
        return false;
    }
    dec = d * 36000 + m * 600 + s;
    if (text[0] == '-') dec = -dec;
    return true;
}

// One object line into R: true when it gives a record. A line without a
// position gives none and no error.
bool ParseNGCLine(std::string_view line, TNGCRecord& r, TNGCLineError& error)
{
    TNGCFields fields(line);
    const std::string_view name = fields.Next();
    if (name.empty() || name.size() > kNGCMaxNameLength) {
        error.Text = "NGC name";
        return false;
    }
    r = TNGCRecord();
    std::memcpy(r.Name.data(), name.data(), name.size());

    const std::string_view type = fields.Next();
    if (type.empty() || type.size() > kNGCMaxTypeLength) {
        error.Text = "NGC kind";
        return false;
    }
    const char first = type[0], second = type.size() > 1 ? type[1] : ';';
    const int32_t kind = NGCObjectKindIndex(first, second);
    if (kind < 0) {
        error.Text = "NGC kind ? ";
        error.Kind[0] = first;
        error.Kind[1] = second;
        return false;
    }
    r.Kind = static_cast<uint8_t>(kind);

    const std::string_view ra = fields.Next();
    if (ra.size() != 11 && ra.size() != 10) return false;
    if (!NGCRightAscension(ra, r.RA, error.Text) || !NGCDeclination(fields.Next(), r.Dec, error.Text))
        return false;
    if (r.RA == kNGCMisplacedRA && r.Dec == kNGCMisplacedDec) {
        r.RA = kNGCCorrectedRA;
        r.Dec = kNGCCorrectedDec;
    }

    fields.Next();
    int32_t major = 0, minor = 0;
    if (!NGCHundredths(fields.Next(), major, error.Text, "NGC Size")) return false;
    const std::string_view minorField = fields.Next();
    if (major >= 0) {
        if (!NGCHundredths(minorField, minor, error.Text, "NGC Size")) return false;
        r.Major = NGCSizeCode(major);
        r.Minor = minor >= 0 ? NGCSizeCode(minor) : r.Major;
    }

    const std::string_view pa = fields.Next();
    int32_t angle = kNGCDefaultPA;
    if (!pa.empty() && (!NGCDigits(pa, angle) || angle > 255)) {
        error.Text = "NGC NUM";
        return false;
    }
    r.PA = static_cast<uint8_t>(angle);

    int32_t b = 0, v = 0;
    if (!NGCHundredths(fields.Next(), b, error.Text, "NGC Mag") ||
        !NGCHundredths(fields.Next(), v, error.Text, "NGC Mag"))
        return false;
    if (b >= 10000 || v >= 10000) {
        error.Text = "NGC Mag";
        return false;
    }
    if (b > 0) {
        r.Mag = static_cast<uint8_t>(b / 100);
    } else {
        double mag = v > 0 ? v / 100.0 * kNGCVToB : kNGCNoMagnitude;
        if (mag > kNGCFaintV) {
            mag = kNGCFaintV;
            r.Major = std::min(r.Major, kNGCFaintSizeCode);
            r.Minor = std::min(r.Minor, kNGCFaintSizeCode);
        }
        r.Mag = static_cast<uint8_t>(RoundClamped(mag));
    }
    return true;
}

std::unique_ptr<TNGCIC>& NGCInstanceSlot()
{
    static std::unique_ptr<TNGCIC> instance;
    return instance;
}

} // namespace

int32_t NGCObjectKindIndex(char first, char second)
{
    for (const TNGCKindCode& k : kNGCKindCodes)
        if (k.Code[0] == first && k.Code[1] == second) return k.Kind;
    return -1;
}

bool TNGCIC::LoadCsv(const std::string& file)
{
    if (LoadAttempted) return IsLoaded();
    LoadAttempted = true;
    const std::string path = file.empty() ? CatalogDataFile("OpenNGC/NGC.csv") : file;
    const int64_t size = path.empty() ? -1 : platform::FileSizeByName(path);
    if (size < 0) return false;
    std::string buffer(static_cast<size_t>(std::min(size, kNGCFileMaxBytes)), '\0');
    const int64_t got = ReadTableFile(path, buffer.data(), static_cast<int64_t>(buffer.size()));
    if (got < 0) return false;
    buffer.resize(static_cast<size_t>(got));
    Parse(buffer);
    if (Count == 0 && SkippedLines > 0) throw EOrvetica(FirstError);
    // The published catalogue lists over a thousand IC objects before the
    // first NGC one; a file with fewer records is empty, cut or foreign.
    if (!IsLoaded()) {
        Status = std::to_string(Count) + " records, too few for the catalogue";
        return false;
    }
    return true;
}

void TNGCIC::Parse(std::string_view buffer)
{
    Records.assign(kMaxRecords + 1, TNGCRecord());
    int32_t count = 0;
    size_t pos = 0;
    while (count < kMaxRecords) {
        const size_t lineFeed = buffer.find('\n', pos);
        if (lineFeed == std::string_view::npos) break;
        pos = lineFeed + 1;
        if (buffer.size() - pos <= kNGCTailBytes) break;
        std::string_view line = buffer.substr(pos, std::min(buffer.find('\n', pos), buffer.size()) - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        TNGCRecord& r = Records[static_cast<size_t>(count)];
        TNGCLineError error;
        if (ParseNGCLine(line, r, error)) {
            if (FirstNGCIndex < 0 && r.Name[0] == 'N') FirstNGCIndex = count;
            ++count;
        } else if (error.Text != nullptr) {
            if (SkippedLines++ == 0) {
                FirstError = error.Text;
                if (error.Kind[0] != 0) FirstError.append(error.Kind, 2);
            }
        }
    }
    Records[static_cast<size_t>(count)] = TNGCRecord();
    Count = count;
}

int32_t TNGCIC::FindByName(std::string_view name) const
{
    if (name.size() < 3 || name.size() > 15 || !IsLoaded()) return -1;
    const int32_t from = name[0] == 'I' ? 0 : FirstNGCIndex;
    const int32_t to = name[0] == 'I' ? FirstNGCIndex : Count;
    for (int32_t i = from; i < to; ++i)
        if (std::memcmp(Records[static_cast<size_t>(i)].Name.data(), name.data(), name.size()) == 0) return i;
    return -1;
}

int32_t TNGCIC::FindByNumber(bool ic, int32_t number, std::string_view suffix) const
{
    if (number <= 0 || number > 7840 || suffix.size() > 7 || !IsLoaded()) return -1;
    suffix = TrimText(suffix);
    std::string name = vcl::Format(ic ? "IC%.4d" : "NGC%.4d", {number});
    if (suffix.starts_with("NED")) name += ' ';
    name += suffix;
    return FindByName(name);
}

TNGCIC& NGCInstance()
{
    std::unique_ptr<TNGCIC>& slot = NGCInstanceSlot();
    if (!slot) slot = std::make_unique<TNGCIC>();
    return *slot;
}

void ResetNGCInstance()
{
    NGCInstanceSlot().reset();
}

std::string NGCDisplayName(const std::array<char, 16>& name)
{
    std::string text(name.data(), strnlen(name.data(), name.size()));
    if (text.size() <= 4) return text;
    const size_t c = text[1] == 'C' ? 1 : text[2] == 'C' ? 2 : std::string::npos;
    if (c == std::string::npos) return text;
    if (text[c + 1] != '0') {
        text.insert(c + 1, 1, ' ');
        return text;
    }
    text[c + 1] = ' ';
    for (int32_t k = 0; k < 2 && c + 2 < text.size() && text[c + 2] == '0'; ++k)
        text.erase(c + 2, 1);
    return text;
}

} // namespace ov
