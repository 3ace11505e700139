// The script tokenizer on any text, for libFuzzer. The first byte chooses how
// the rest becomes UTF-16: read as UTF-8 (as the editor's text arrives) or
// taken two bytes a code unit (lone surrogates and zeros included). Besides
// what the sanitizers catch, a broken promise stops the run: the scan ends,
// every token moves on, and lines never go back.

#include "FuzzSupport.h"

#include "script/TBasicTokenizer.h"
#include "vcl/Utf8.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using ov::fuzz::Check;

std::u16string Units(const uint8_t* data, size_t size)
{
    if (size == 0) return {};
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) return ov::Utf16FromUtf8(bytes);
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units +=
            static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    return units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u16string text = Units(data, size);
    ov::TBasicTokenizer tokenizer(text);
    // Every token takes at least one character, so the text's length plus the
    // end bounds the count; a scan past it would be a hang.
    const size_t limit = text.size() + 2;
    for (int pass = 0; pass < 2; ++pass) {
        tokenizer.Reset();
        size_t tokens = 0;
        int32_t line = 1;
        for (tokenizer.Next(); tokenizer.NextKind() != ov::tkEndOfText; tokenizer.Next()) {
            Check(++tokens <= limit);
            Check(tokenizer.NextToken.Kind <= ov::tkWhile && tokenizer.NextToken.Kind != ov::tkComment);
            Check(tokenizer.NextLine() >= line);
            line = tokenizer.NextLine();
        }
        Check(tokenizer.State.ForCount >= 0);
    }
    return 0;
}
