#include "platform/FileMask.h"

#include <cstdint>
#include <vector>

namespace ov::platform {

namespace {

// Mask elements after the Windows translation of the wildcards: a "?" matches
// one character other than a dot, or nothing at a dot or the end of the name; a
// dot before "?", "*" or the end of the mask matches a dot or the end of the
// name; a "*" before a dot cannot take the last dot of the name.
enum class TKind : uint8_t
{
    Char,
    AnyRun,
    RunToLastDot,
    OneOrNone,
    DotOrEnd
};

struct TElement
{
    TKind kind;
    char32_t ch;
};

char32_t Fold(char32_t c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Code points of a UTF-8 text; each byte of a malformed sequence stands for
// itself in the range U+DC80..U+DCFF, which no valid text produces.
std::vector<char32_t> Decode(std::string_view s)
{
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            ok = (cb & 0xC0u) == 0x80u;
            c = (c << 6) | (cb & 0x3Fu);
        }
        static constexpr char32_t kMinOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && c >= kMinOfLength[len] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (!ok) {
            out.push_back(0xDC00u + b);
            ++i;
            continue;
        }
        out.push_back(c);
        i += len;
    }
    return out;
}

std::vector<TElement> Translate(const std::vector<char32_t>& mask)
{
    std::vector<TElement> out;
    out.reserve(mask.size());
    for (size_t i = 0; i < mask.size(); ++i) {
        const char32_t c = mask[i];
        const char32_t next = i + 1 < mask.size() ? mask[i + 1] : 0;
        if (c == '*')
            out.push_back({next == '.' ? TKind::RunToLastDot : TKind::AnyRun, 0});
        else if (c == '?')
            out.push_back({TKind::OneOrNone, 0});
        else if (c == '.' && (next == '?' || next == '*' || next == 0))
            out.push_back({TKind::DotOrEnd, 0});
        else
            out.push_back({TKind::Char, Fold(c)});
    }
    return out;
}

} // namespace

bool MatchesFileMask(std::string_view name, std::string_view mask)
{
    const std::vector<char32_t> text = Decode(name);
    const std::vector<TElement> elements = Translate(Decode(mask));
    const size_t n = text.size();
    size_t lastDot = n; // n: no dot
    for (size_t j = 0; j < n; ++j)
        if (text[j] == '.') lastDot = j;

    // next[j]: whether the elements after the current one match text[j..];
    // filled from the last element backwards, so the work is elements × length
    // whatever the mask.
    std::vector<uint8_t> next(n + 1, 0), cur(n + 1, 0);
    next[n] = 1;
    for (size_t i = elements.size(); i-- > 0;) {
        const TElement e = elements[i];
        for (size_t j = n + 1; j-- > 0;) {
            const bool atEnd = j == n;
            bool m = false;
            switch (e.kind) {
            case TKind::Char:
                m = !atEnd && Fold(text[j]) == e.ch && next[j + 1];
                break;
            case TKind::AnyRun:
                m = next[j] || (!atEnd && cur[j + 1]);
                break;
            case TKind::RunToLastDot:
                m = next[j] || (!atEnd && j != lastDot && cur[j + 1]);
                break;
            case TKind::OneOrNone:
                m = (atEnd || text[j] == '.') ? next[j] : next[j + 1];
                break;
            case TKind::DotOrEnd:
                m = atEnd ? next[j] : (text[j] == '.' && next[j + 1]);
                break;
            }
            cur[j] = m;
        }
        next.swap(cur);
    }
    return next[0] != 0;
}

} // namespace ov::platform
