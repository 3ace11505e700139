/*
 * Keeps script texts as a shared buffer plus the length each value sees of it. Append extends the
 * buffer in place when no other holder can notice and otherwise moves to a new one; Truncate
 * lowers just the length, so hidden units can remain behind it.
 */
#include "script/ScriptText.h"

#include "vcl/EOrvetica.h"
#include "vcl/Format.h"
#include "vcl/Utf8.h"

#include <functional>

namespace ov {

TScriptText::TScriptText(std::u16string_view units)
{
    if (units.empty()) return;
    CheckScriptTextLength(units.size());
    buffer_ = TScriptRef<TScriptTextBuffer>(new TScriptTextBuffer{0, std::u16string(units)});
    length_ = static_cast<uint32_t>(units.size());
}

TScriptText TScriptText::FromUtf8(std::string_view text)
{
    return TScriptText(Utf16FromUtf8(text));
}

std::string TScriptText::Utf8() const
{
    return Utf8FromUtf16(View());
}

void TScriptText::Append(std::u16string_view tail)
{
    if (tail.empty()) return;
    CheckScriptTextLength(size_t{length_} + tail.size());
    const auto newLength = static_cast<uint32_t>(length_ + tail.size());
    // A sole holder may drop units hidden by Truncate, which the resize does. With "abcd" shared
    // and a length of 2, neither test holds, and "ab" is copied.
    if (buffer_ && (buffer_->Units.size() == length_ || buffer_->Refs == 1)) {
        std::u16string& units = buffer_->Units;
        units.resize(length_);
        // Orders pointers into unrelated arrays too, which the built-in comparison does not
        // guarantee.
        const std::less_equal<const char16_t*> notAfter;
        const bool inside =
            notAfter(units.data(), tail.data()) && !notAfter(units.data() + units.capacity(), tail.data());
        if (inside) {
            // Growing the buffer would move the units Tail points at.
            const std::u16string copy(tail);
            units.append(copy);
        } else {
            units.append(tail);
        }
    } else {
        auto* buffer = new TScriptTextBuffer;
        TScriptRef<TScriptTextBuffer> owned(buffer);
        buffer->Units.reserve(newLength);
        buffer->Units.append(View());
        buffer->Units.append(tail);
        // Replaced last, because View() and possibly tail still read the old buffer.
        buffer_ = std::move(owned);
    }
    length_ = newLength;
}

void TScriptText::Truncate(uint32_t length)
{
    if (length < length_) length_ = length;
    if (length_ == 0) buffer_.reset();
}

std::string ScriptNumberText(double x)
{
    return vcl::Format("%.10g", {x});
}

void CheckScriptTextLength(size_t length)
{
    if (length > kMaxScriptTextLength) throw EOrvetica("String too long");
}

} // namespace ov
