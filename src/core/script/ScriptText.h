#pragma once

#include "script/ScriptRef.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The longest text a script value may hold, in UTF-16 code units: room for
// the largest text file the language reads (68,000,000 bytes), and a bound
// on what a runaway loop of concatenations can allocate.
inline constexpr uint32_t kMaxScriptTextLength = 1u << 27;

// The shared storage of script texts (see TScriptText).
struct TScriptTextBuffer
{
    size_t Refs = 0;
    std::u16string Units;
};

inline void ScriptAddRef(TScriptTextBuffer* buffer)
{
    ++buffer->Refs;
}

inline void ScriptRelease(TScriptTextBuffer* buffer)
{
    if (--buffer->Refs == 0) delete buffer;
}

// The text of a script string. The language counts, indexes and compares UTF-16
// code units, so that is what a text holds; UTF-8 is made only at the edges
// (output, messages, built-in functions that talk to the system).
//
// Values share their text: copying one costs a count. Each value sees the
// first Length() units of a shared buffer. Appending to a value that sees the
// whole buffer adds the units in place, and every other holder, which sees
// only its shorter start, keeps its text; so `s = s + "x"` in a loop copies
// nothing. A holder that sees less than the buffer copies before it appends.
class TScriptText
{
public:
    TScriptText() = default;
    explicit TScriptText(std::u16string_view units);
    static TScriptText FromUtf8(std::string_view text);

    std::u16string_view View() const
    {
        return buffer_ ? std::u16string_view(buffer_->Units.data(), length_) : std::u16string_view();
    }
    uint32_t Length() const { return length_; }
    bool Empty() const { return length_ == 0; }
    std::string Utf8() const;

    // Adds Tail at the end ("String too long" past kMaxScriptTextLength).
    // Tail may be part of this or any other text.
    void Append(std::u16string_view tail);
    // Keeps the first Length units (no change when the text is shorter).
    void Truncate(uint32_t length);

private:
    TScriptRef<TScriptTextBuffer> buffer_;
    uint32_t length_ = 0;
};

// A number as the language writes it in PRINT, "str$" and array texts:
// general format with 10 significant digits ("0.3333333333", "1E020",
// "1E-005"); NaN and infinities as "NAN", "INF" and "-INF".
std::string ScriptNumberText(double x);

// Throws "String too long" when Length units exceed kMaxScriptTextLength.
void CheckScriptTextLength(size_t length);

} // namespace ov
