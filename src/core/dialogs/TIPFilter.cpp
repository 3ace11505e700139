/*
 * Keeps one recorded image operation and moves it between three forms: the live filter, a
 * little-endian byte record and a history item. SaveToStream writes a fixed 148-byte head and then
 * the text; LoadFromStream reads the fields back in the same order, so the two must change
 * together. Fields are assigned as they are read, so a record that is cut short leaves a mix of
 * new and earlier values. HistoryText fills a scratch history item through ToHistoryItem and lets
 * that item word the description.
 */
#include "dialogs/TIPFilter.h"

#include "base/Sentinels.h"
#include "base/history/HistoryCodes.h"
#include "imagefiles/BinaryReads.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ov {

namespace {

constexpr int32_t kFilterRecordMagic = 0x0AC01AC0;

// The double at Position (moved past it); false when fewer than eight bytes
// remain.
bool ReadRecordDouble(std::string_view stream, size_t& position, double& value)
{
    // The subtraction cannot wrap: LoadFromStream limits the position to the stream's size before
    // the first read.
    if (stream.size() - position < 8) return false;
    value =
        std::bit_cast<double>(GetLittleEndian64(reinterpret_cast<const uint8_t*>(stream.data() + position)));
    position += 8;
    return true;
}

} // namespace

TIPFilter::TIPFilter() = default;

TIPFilter::TIPFilter(int32_t code) : Code(static_cast<uint8_t>(code)) {}

TIPFilter::~TIPFilter() = default;

void TIPFilter::Clear()
{
    Params.fill(kUnsetParam);
    TextParam = kVoidText;
    Disabled = false;
}

double TIPFilter::GetParam(int32_t n) const
{
    if (n < 1 || n > THistoryItem::kParamCount) return kUnsetParam;
    return Params[static_cast<size_t>(n - 1)];
}

void TIPFilter::SetParam(int32_t n, double value)
{
    if (n < 1 || n > THistoryItem::kParamCount) return;
    Params[static_cast<size_t>(n - 1)] = value;
}

void TIPFilter::Assign(TIPFilter& target) const
{
    target.Params = Params;
    target.TextParam = TextParam;
    target.Cancelled = Cancelled;
    target.AskOnApply = AskOnApply;
    target.Code = Code;
    target.Disabled = Disabled;
}

double TIPFilter::StoredParamOr(int32_t n, double defaultValue) const
{
    // A stored parameter that was never given comes back as kUnsetParam, not as the default.
    return UseStoredParams ? GetParam(n) : defaultValue;
}

std::string TIPFilter::StringParamOr(const std::string& defaultValue) const
{
    return UseStoredParams ? TextParam : defaultValue;
}

void TIPFilter::SetUseStoredParams(bool flag)
{
    UseStoredParams = flag;
}

void TIPFilter::SaveToStream(std::string& stream) const
{
    // The head adds up to kRecordHeaderSize: 4 for the mark, 16 * 8 for the parameters, then four
    // 4-byte words, 148 in all.
    AppendRecordInt32(stream, kFilterRecordMagic);
    for (const double value : Params) {
        const uint64_t bits = std::bit_cast<uint64_t>(value);
        AppendRecordInt32(stream, static_cast<int32_t>(static_cast<uint32_t>(bits)));
        AppendRecordInt32(stream, static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
    }
    // These four bytes are read back as one word: code 24 with Cancelled set gives 0x0118.
    stream.push_back(static_cast<char>(Code));
    stream.push_back(Cancelled ? 1 : 0);
    stream.push_back(Disabled ? 1 : 0);
    stream.push_back(0);
    AppendRecordInt32(stream, AskOnApply);
    // LoadFromStream takes Disabled from this word, not from the byte above.
    AppendRecordInt32(stream, Disabled ? 1 : 0);
    // A character whose surrogate pair would cross the limit is left out
    // whole, so the stored text never ends in half a character.
    const std::string_view text =
        std::string_view(TextParam).substr(0, Utf8OffsetOfUtf16(TextParam, kMaxTextUnits));
    const std::u16string units = Utf16FromUtf8(text);
    // The length counts UTF-16 units, so 3 units are followed by 6 bytes.
    AppendRecordInt32(stream, static_cast<int32_t>(units.size()));
    for (const char16_t unit : units) {
        stream.push_back(static_cast<char>(unit & 0xFF));
        stream.push_back(static_cast<char>(unit >> 8));
    }
}

TFilterRecordRead TIPFilter::LoadFromStream(std::string_view stream, size_t& position)
{
    position = std::min(position, stream.size());
    int32_t word = 0;
    if (!ReadRecordInt32(stream, position, word)) return TFilterRecordRead::CutShort;
    if (word != kFilterRecordMagic) {
        // Clear leaves Code, Cancelled and AskOnApply as they were.
        Clear();
        return TFilterRecordRead::WrongMagic;
    }
    for (double& param : Params)
        if (!ReadRecordDouble(stream, position, param)) return TFilterRecordRead::CutShort;
    // The code is the word's low byte alone: the bytes above it carry the
    // flags, so the word as a number exceeds every code for a disabled step.
    if (!ReadRecordInt32(stream, position, word)) return TFilterRecordRead::CutShort;
    const uint8_t code = static_cast<uint8_t>(word & 0xFF);
    Code = code > kMaxCode ? kFilterKindOther : code;
    Cancelled = ((word >> 8) & 0xFF) != 0;
    if (!ReadRecordInt32(stream, position, AskOnApply)) return TFilterRecordRead::CutShort;
    if (!ReadRecordInt32(stream, position, word)) return TFilterRecordRead::CutShort;
    Disabled = word == 1;
    int32_t units = 0;
    if (!ReadRecordInt32(stream, position, units)) return TFilterRecordRead::CutShort;
    // With a length such as -1 or 10001 the position stays right after the length field, as the
    // number of text bytes to skip is not known.
    if (units < 0 || units > kMaxTextUnits) return TFilterRecordRead::Complete;
    const size_t bytes = static_cast<size_t>(units) * 2;
    if (stream.size() - position < bytes) {
        // Moving to the end makes a following read fail at once instead of taking text bytes for a
        // record.
        position = stream.size();
        return TFilterRecordRead::CutShort;
    }
    TextParam = Utf8FromUtf16(stream.substr(position, bytes), false);
    position += bytes;
    return TFilterRecordRead::Complete;
}

std::string TIPFilter::HistoryText()
{
    if (!HistoryItem) HistoryItem = std::make_unique<THistoryItem>();
    // ToHistoryItem does not write the kind, so it is set here on each call, as Code may have
    // changed since the last one.
    HistoryItem->FilterKind = Code;
    ToHistoryItem(HistoryItem.get());
    return HistoryItem->DescriptionText();
}

void TIPFilter::ToHistoryItem(THistoryItem* item) const
{
    if (item == nullptr) return;
    for (int32_t n = 1; n <= THistoryItem::kParamCount; ++n)
        item->Params[static_cast<size_t>(n - 1)] = GetParam(n);
    item->Text = TextParam;
    item->ParamsMissing = AskOnApply != 0;
}

void TIPFilter::FromHistoryItem(const THistoryItem& item)
{
    Code = item.FilterKind;
    Params = item.Params;
    TextParam = item.Text;
    // Any non-zero AskOnApply is saved to the item as a plain flag and returns as -1.
    AskOnApply = item.ParamsMissing ? -1 : 0;
}

void AppendRecordInt32(std::string& stream, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    // Lowest byte first: 0x01020304 is appended as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        stream.push_back(static_cast<char>((bits >> shift) & 0xFFu));
}

bool ReadRecordInt32(std::string_view stream, size_t& position, int32_t& value)
{
    // The position is compared first so that the unsigned subtraction cannot wrap.
    if (position > stream.size() || stream.size() - position < 4) return false;
    value =
        static_cast<int32_t>(GetLittleEndian32(reinterpret_cast<const uint8_t*>(stream.data() + position)));
    position += 4;
    return true;
}

} // namespace ov
