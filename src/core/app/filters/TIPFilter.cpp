/*
 * Holds one filter step as a code, numbers and a text, and converts it to and from a binary record
 * and a history item. SaveToStream and LoadFromStream must agree field by field: magic,
 * parameters, code and flags, AskOnApply, Disabled, then the text as counted UTF-16 units. All
 * numbers are little-endian whatever the machine.
 */
#include "app/filters/TIPFilter.h"

#include "base/Sentinels.h"
#include "base/Utf8.h"
#include "base/history/HistoryCodes.h"

#include <bit>
#include <cstring>

namespace ov {

namespace {

constexpr uint32_t kFilterRecordMagic = 0x0AC01AC0u;

void AppendRecordWord(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

// The next Size bytes of Stream as a little-endian number; false (Position
// kept) when fewer remain.
bool TakeRecordBytes(std::string_view stream, size_t& position, size_t size, uint64_t& value)
{
    // Position must not lie beyond the end, or the unsigned difference would wrap to a huge
    // number; LoadFromStream clamps it first.
    if (stream.size() - position < size) return false;
    value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= static_cast<uint64_t>(static_cast<uint8_t>(stream[position + i])) << (8 * i);
    position += size;
    return true;
}

} // namespace

TIPFilter::TIPFilter() = default;

TIPFilter::TIPFilter(int32_t code) : Code(static_cast<uint8_t>(code)) {}

TIPFilter::~TIPFilter() = default;

// Code, Cancelled and AskOnApply keep their values, so a cleared filter is still the same
// operation.
void TIPFilter::Clear()
{
    Params.fill(kUnsetParam);
    TextParam = kVoidText;
    Disabled = false;
}

double TIPFilter::GetParam(int32_t n) const
{
    // Parameters count from 1 here but from 0 in the array; a number outside the range reads as
    // unset, and SetParam ignores it.
    if (n < 1 || n > THistoryItem::kParamCount) return kUnsetParam;
    return Params[static_cast<size_t>(n - 1)];
}

void TIPFilter::SetParam(int32_t n, double value)
{
    if (n < 1 || n > THistoryItem::kParamCount) return;
    Params[static_cast<size_t>(n - 1)] = value;
}

// UseStoredParams and the cached HistoryItem are not copied; the target keeps its own.
void TIPFilter::Assign(TIPFilter& target) const
{
    target.Params = Params;
    target.TextParam = TextParam;
    target.Cancelled = Cancelled;
    target.AskOnApply = AskOnApply;
    target.Code = Code;
    target.Disabled = Disabled;
}

double TIPFilter::Param1Or(double defaultValue) const
{
    // The stored value is returned as it is, even when unset; the default counts only while
    // UseStoredParams is off.
    return UseStoredParams ? Params[0] : defaultValue;
}

double TIPFilter::Param2Or(double defaultValue) const
{
    return UseStoredParams ? Params[1] : defaultValue;
}

double TIPFilter::Param3Or(double defaultValue) const
{
    return UseStoredParams ? Params[2] : defaultValue;
}

double TIPFilter::Param4Or(double defaultValue) const
{
    return UseStoredParams ? Params[3] : defaultValue;
}

double TIPFilter::Param5Or(double defaultValue) const
{
    return UseStoredParams ? Params[4] : defaultValue;
}

double TIPFilter::Param6Or(double defaultValue) const
{
    return UseStoredParams ? Params[5] : defaultValue;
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
    AppendRecordWord(stream, kFilterRecordMagic);
    // The bit pattern is stored, low half first, so each value comes back exactly, special ones
    // included.
    for (const double value : Params) {
        const uint64_t bits = std::bit_cast<uint64_t>(value);
        AppendRecordWord(stream, static_cast<uint32_t>(bits));
        AppendRecordWord(stream, static_cast<uint32_t>(bits >> 32));
    }
    // These four bytes form one word: code 2, not cancelled but disabled gives 02 00 01 00, read
    // back as 65538.
    stream.push_back(static_cast<char>(Code));
    stream.push_back(Cancelled ? 1 : 0);
    stream.push_back(Disabled ? 1 : 0);
    stream.push_back(0);
    AppendRecordWord(stream, static_cast<uint32_t>(AskOnApply));
    // Loading takes Disabled from this word, not from the byte above.
    AppendRecordWord(stream, Disabled ? 1u : 0u);
    // A character whose surrogate pair would cross the limit is left out
    // whole, so the stored text never ends in half a character.
    const std::string_view text =
        std::string_view(TextParam).substr(0, Utf8OffsetOfUtf16(TextParam, kMaxTextUnits));
    const std::u16string units = Utf16FromUtf8(text);
    AppendRecordWord(stream, static_cast<uint32_t>(units.size()));
    for (const char16_t unit : units) {
        stream.push_back(static_cast<char>(unit & 0xFF));
        stream.push_back(static_cast<char>(unit >> 8));
    }
}

TFilterRecordRead TIPFilter::LoadFromStream(std::string_view stream, size_t& position)
{
    position = std::min(position, stream.size());
    uint64_t value = 0;
    if (!TakeRecordBytes(stream, position, 4, value)) return TFilterRecordRead::CutShort;
    // On a wrong magic the four bytes stay consumed and the filter is cleared.
    if (value != kFilterRecordMagic) {
        Clear();
        return TFilterRecordRead::WrongMagic;
    }
    for (double& param : Params) {
        // Fields are set as they are read, so a record cut short leaves the earlier ones already
        // replaced.
        if (!TakeRecordBytes(stream, position, 8, value)) return TFilterRecordRead::CutShort;
        param = std::bit_cast<double>(value);
    }
    // The code is the word's low byte alone: the bytes above it carry the
    // flags, so the word as a number exceeds every code for a disabled step.
    if (!TakeRecordBytes(stream, position, 4, value)) return TFilterRecordRead::CutShort;
    const uint8_t code = static_cast<uint8_t>(value & 0xFF);
    // A code above the known range becomes the general kind instead of failing the load.
    Code = code > kMaxCode ? kFilterKindOther : code;
    Cancelled = ((value >> 8) & 0xFF) != 0;
    if (!TakeRecordBytes(stream, position, 4, value)) return TFilterRecordRead::CutShort;
    AskOnApply = static_cast<int32_t>(static_cast<uint32_t>(value));
    if (!TakeRecordBytes(stream, position, 4, value)) return TFilterRecordRead::CutShort;
    // Exactly 1 means disabled; any other number reads as enabled.
    Disabled = static_cast<int32_t>(static_cast<uint32_t>(value)) == 1;
    if (!TakeRecordBytes(stream, position, 4, value)) return TFilterRecordRead::CutShort;
    const int32_t units = static_cast<int32_t>(static_cast<uint32_t>(value));
    if (units < 0 || units > kMaxTextUnits) return TFilterRecordRead::Complete;
    const size_t bytes = static_cast<size_t>(units) * 2;
    if (stream.size() - position < bytes) {
        // A text cut short uses up the rest of the stream, whereas a short number field leaves the
        // position where it was.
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
    // The kind is set here because ToHistoryItem copies only the parameters, the text and the
    // missing mark.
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
    // Only zero or not survives the trip through a history item: an AskOnApply of 5 comes back as
    // -1.
    AskOnApply = item.ParamsMissing ? -1 : 0;
}

} // namespace ov
