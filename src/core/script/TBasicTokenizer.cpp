/*
 * Turns script text into tokens in one scan and then hands those tokens out again for every pass.
 * The constructor runs ScanAll, where ScanToken picks a helper by the first character; each helper
 * fills in kind and text and returns the position after what it read. Reset and Next then move the
 * stored tokens through the three slots, counting lines and tracking the subroutine context on the
 * way. Token texts are views into the caller's string or into Rewritten, so neither may change
 * while tokens are in use. Number conversion is shared: ScanNumber uses it to tell a number from
 * an invalid token.
 */
#include "script/TBasicTokenizer.h"

#include "script/ScriptNames.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>

namespace ov {

namespace {

constexpr char16_t kCR = 13;
constexpr char16_t kLF = 10;

struct TKeyword
{
    // KeywordKind lowers only the word it looks up, so an entry with a capital would not match.
    std::u16string_view Word; // lower case
    TTokenKind Kind;
};

// Words of up to four letters. KeywordKind chooses the table by length alone, so an entry in the
// wrong table is not found.
constexpr TKeyword kShortKeywords[] = {
    {u"if", tkIf},     {u"or", tkOr},     {u"to", tkTo},      {u"and", tkAnd},     {u"dim", tkDim},
    {u"end", tkEnd},   {u"mod", tkMod},   {u"cls", tkCls},    {u"rem", tkComment}, {u"for", tkFor},
    {u"not", tkNot},   {u"sub", tkSub},   {u"else", tkElse},  {u"then", tkThen},   {u"goto", tkGoto},
    {u"step", tkStep}, {u"next", tkNext}, {u"call", tkGosub}, {u"true", tkTrue},   {u"exit", tkBreak},
};

// Words of five letters or more; a new one longer than "endfunction" also needs a larger
// kLongestKeyword.
constexpr TKeyword kLongKeywords[] = {
    {u"false", tkFalse},       {u"break", tkBreak},        {u"endif", tkEndIf},   {u"while", tkWhile},
    {u"gosub", tkGosub},       {u"print", tkPrint},        {u"input", tkInput},   {u"function", tkSub},
    {u"endsub", tkEndSub},     {u"endfunction", tkEndSub}, {u"return", tkReturn}, {u"endwhile", tkEndWhile},
    {u"continue", tkContinue},
};

// The longest keyword; longer words are names without looking.
constexpr size_t kLongestKeyword = 11;

// The first letters of the keywords, bit 0 for "a".
constexpr uint32_t KeywordInitials()
{
    // "dim" sets bit 3, for example. Building the mask from both tables keeps it in step when a
    // keyword is added.
    uint32_t mask = 0;
    for (const TKeyword& k : kShortKeywords)
        mask |= 1u << (k.Word[0] - u'a');
    for (const TKeyword& k : kLongKeywords)
        mask |= 1u << (k.Word[0] - u'a');
    return mask;
}
constexpr uint32_t kKeywordInitials = KeywordInitials();

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int HexValue(char16_t c)
{
    // Expects a character that BasIsHexDigit accepts; "C" gives 'c' - 'a' + 10 = 12.
    if (IsDigit(c)) return c - u'0';
    return AsciiLower(c) - u'a' + 10;
}

// Field by field: a copy of the whole token is made of wider moves across
// the fields, which the next copy cannot read back at once.
void CopyToken(TBasicToken& target, const TBasicToken& source)
{
    target.Kind = source.Kind;
    target.Text = source.Text;
    target.Line = source.Line;
}

// Whether Text[Pos...] holds at least one digit, and where they end.
size_t SkipTokenDigits(std::u16string_view text, size_t pos)
{
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    // Equal to the position passed in when no digit stands there, which is how the exponent check
    // sees a missing one.
    return pos;
}

// The grammar TryTextToNumber accepts, checked before the conversion, which
// on its own would take "inf", "nan" and hexadecimal forms too.
bool IsDecimalNumber(std::u16string_view text)
{
    size_t pos = 0;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) ++pos;
    const size_t intStart = pos;
    pos = SkipTokenDigits(text, pos);
    size_t digits = pos - intStart;
    if (pos < text.size() && text[pos] == u'.') {
        const size_t fracStart = ++pos;
        pos = SkipTokenDigits(text, pos);
        digits += pos - fracStart;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, "." and "+" do not.
    if (digits == 0) return false;
    if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) ++pos;
        const size_t expStart = pos;
        pos = SkipTokenDigits(text, pos);
        // An exponent letter needs digits after it, so "1e" and "1e+" are refused.
        if (pos == expStart) return false;
    }
    return pos == text.size();
}

} // namespace

bool BasIsBlank(char16_t c)
{
    return c == 8 || c == 9 || c == 32;
}

bool BasIsLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool BasIsIdentChar(char16_t c)
{
    // Meant for the characters after the first: ScanToken sends a leading digit or "." to
    // ScanNumber before it tries a word.
    return BasIsLetter(c) || IsDigit(c) || c == u'#' || c == u'$' || c == u'.' || c == u'_';
}

bool BasIsNumberChar(char16_t c)
{
    // Signs are left out so that "1-2" is cut into three tokens; ScanNumber itself lets one
    // through after an exponent letter.
    return IsDigit(c) || c == u'.' || c == u'E' || c == u'e';
}

bool BasIsHexDigit(char16_t c)
{
    return IsDigit(c) || (AsciiLower(c) >= u'a' && AsciiLower(c) <= u'f');
}

bool TryTextToNumber(std::u16string_view text, double& value)
{
    value = 0;
    // Most literals are a few digits, which a double holds exactly.
    if (!text.empty() && text.size() <= 15) {
        // Fifteen digits stay below 2^53, so the conversion to double is exact. With "12.5" the
        // loop stops at the point, and the partial sum is dropped in favour of the full
        // conversion.
        uint64_t whole = 0;
        size_t i = 0;
        while (i < text.size() && IsDigit(text[i]))
            whole = whole * 10 + (text[i++] - u'0');
        if (i == text.size()) {
            value = static_cast<double>(whole);
            return true;
        }
    }
    if (!IsDecimalNumber(text)) return false;
    // The grammar holds ASCII only.
    std::string ascii;
    // std::from_chars takes a leading minus but no leading plus, so that plus is dropped; one
    // inside the exponent stays. "+1e+5" becomes "1e+5".
    ascii.reserve(text.size());
    for (const char16_t c : text)
        if (c != u'+' || !ascii.empty()) ascii += static_cast<char>(c);
    double x = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), x);
    // A literal outside the range of a double, such as "1e999", passes the grammar but fails here,
    // leaving value at 0.
    if (error != std::errc() || end != ascii.data() + ascii.size()) return false;
    value = x;
    return true;
}

double TextToNumber(std::u16string_view text)
{
    double value = 0;
    TryTextToNumber(text, value);
    return value;
}

TBasicTokenizer::TBasicTokenizer(const std::u16string& source) : Source(source.c_str())
{
    ScanAll(source.size());
    Reset();
}

TTokenKind TBasicTokenizer::KeywordKind(std::u16string_view word)
{
    // The upper bound also keeps the copy below within the lower array.
    if (word.size() < 2 || word.size() > kLongestKeyword) return tkIdentifier;
    // Most names begin with a letter no keyword begins with.
    const char16_t first = AsciiLower(word[0]);
    // The range test has to come before the shift: a word starting with "_" would otherwise give a
    // shift count outside the alphabet.
    if (first < u'a' || first > u'z' || (kKeywordInitials & (1u << (first - u'a'))) == 0) return tkIdentifier;
    char16_t lower[kLongestKeyword];
    for (size_t i = 0; i < word.size(); ++i)
        lower[i] = AsciiLower(word[i]);
    const std::u16string_view key(lower, word.size());
    for (const TKeyword& k : word.size() <= 4 ? std::span<const TKeyword>(kShortKeywords)
                                              : std::span<const TKeyword>(kLongKeywords))
        if (k.Word == key) return k.Kind;
    return tkIdentifier;
}

// Rewinds the replay only; Scanned and Rewritten stay, so a new pass costs no scanning. The
// closing Next brings the first scanned token into LookaheadToken.
void TBasicTokenizer::Reset()
{
    Replayed = 0;
    ReplayedLine = 1;
    CurrentToken = TBasicToken();
    NextToken = TBasicToken();
    LookaheadToken = TBasicToken();
    State = TBTState();
    Next();
}

void TBasicTokenizer::Next()
{
    // Oldest slot first: in the other order NextToken would be overwritten before it was passed
    // on.
    CopyToken(CurrentToken, NextToken);
    CopyToken(NextToken, LookaheadToken);
    // The context changes when the token becomes current, not while it is being examined. With SUB
    // as CurrentToken, NextToken already holds the subroutine's name; with END SUB as NextToken,
    // InSub is still true.
    if (CurrentToken.Kind == tkEndSub) {
        State.InSub = false;
        State.SubName.clear();
    } else if (CurrentToken.Kind == tkSub) {
        State.InSub = true;
        State.SubName = NextToken.Text;
        State.InHeader = true;
    }
    // Returning here keeps Replayed within Scanned, whose last entry is the end of the text,
    // however often Next is called.
    if (NextToken.Kind == tkEndOfText) {
        // The end stays in every slot from here on.
        CopyToken(LookaheadToken, NextToken);
        return;
    }
    // A token's line is one more than the ends of line before it.
    const TScannedToken& scanned = Scanned[Replayed++];
    LookaheadToken.Kind = scanned.Kind;
    LookaheadToken.Text = scanned.Text;
    LookaheadToken.Line = ReplayedLine;
    if (scanned.Kind == tkEndOfLine) ++ReplayedLine;
    if (NextToken.Kind == tkEndOfLine) State.InHeader = false;
    if (NextToken.Kind == tkFor) ++State.ForCount;
}

std::u16string_view TBasicTokenizer::Keep(std::u16string text)
{
    // A deque does not move its elements when it grows at the end, so views handed out earlier
    // stay valid, even those into short strings stored inside the string object.
    return Rewritten.emplace_back(std::move(text));
}

void TBasicTokenizer::ScanAll(size_t length)
{
    // Scripts hold a token for every three or four characters or fewer.
    Scanned.reserve(length / 2 + 16);
    // Before the first token stands the initial end of line.
    TBasicToken token;
    do {
        // The kind is passed by value before the token is overwritten, so the same variable
        // carries the previous token's kind.
        ScanToken(token, token.Kind);
        Scanned.push_back({token.Text, token.Kind});
    } while (token.Kind != tkEndOfText);
}

// Reading one character ahead stays in bounds because the zero at the end of the text stops every
// scan. Except at that zero, each branch moves p forward, which lets ScanAll finish.
void TBasicTokenizer::ScanToken(TBasicToken& token, TTokenKind previous)
{
    token.Text = {};
    size_t p = Position;
    while (BasIsBlank(Source[p]))
        ++p;
    const char16_t c = Source[p];
    if (c == 0) {
        token.Kind = tkEndOfText;
    } else if (c == kLF || c == kCR) {
        token.Kind = tkEndOfLine;
        ++p;
        // CR LF counts as one end of line; two would put the line numbers out.
        if (c == kCR && Source[p] == kLF) ++p;
    } else if (c == u'"') {
        p = ScanString(p, token);
    } else if (c == u'&') {
        p = ScanHex(p, token);
    } else if (IsDigit(c) || c == u'.') {
        p = ScanNumber(p, token, previous);
    } else if (BasIsLetter(c) || c == u'_') {
        p = ScanWord(p, token, previous);
    } else if (c == u'\'') {
        p = SkipComment(p, token);
    } else {
        ++p;
        const char16_t follower = Source[p];
        switch (c) {
        case u'(':
            token.Kind = tkLeftParen;
            break;
        case u')':
            token.Kind = tkRightParen;
            break;
        case u'*':
            token.Kind = tkTimes;
            break;
        case u'+':
            token.Kind = tkPlus;
            break;
        case u',':
            token.Kind = tkComma;
            break;
        case u'-':
            token.Kind = tkMinus;
            break;
        case u'/':
            token.Kind = tkDivide;
            break;
        case u':':
            token.Kind = tkColon;
            break;
        case u';':
            token.Kind = tkSemicolon;
            break;
        case u'=':
            token.Kind = tkEquals;
            break;
        case u'[':
            token.Kind = tkLeftBracket;
            break;
        case u']':
            token.Kind = tkRightBracket;
            break;
        case u'^':
            token.Kind = tkPower;
            break;
        case u'{':
            token.Kind = tkLeftBrace;
            break;
        case u'}':
            token.Kind = tkRightBrace;
            break;
        case u'<':
            token.Kind = follower == u'=' ? tkLessEqual : follower == u'>' ? tkNotEqual : tkLess;
            // Steps over the second character of "<=" or "<>"; a plain "<" leaves it for the next
            // token.
            if (token.Kind != tkLess) ++p;
            break;
        case u'>':
            token.Kind = follower == u'=' ? tkGreaterEqual : tkGreater;
            if (token.Kind != tkGreater) ++p;
            break;
        default:
            token.Kind = tkInvalid;
            token.Text = std::u16string_view(Source + p - 1, 1);
            break;
        }
    }
    Position = p;
}

size_t TBasicTokenizer::ScanString(size_t p, TBasicToken& token)
{
    // There is no escape for a quote: a doubled one closes this string and opens another.
    size_t end = p + 1;
    while (Source[end] != u'"' && Source[end] != kCR && Source[end] != kLF && Source[end] != 0)
        ++end;
    token.Text = std::u16string_view(Source + p + 1, end - p - 1);
    if (Source[end] != u'"') {
        // The line end stays for the next scan, so the next line is not lost.
        token.Kind = tkUnclosedString;
        return end;
    }
    token.Kind = tkString;
    return end + 1;
}

size_t TBasicTokenizer::ScanHex(size_t p, TBasicToken& token)
{
    if (Source[p + 1] != u'H' && Source[p + 1] != u'h') {
        // A lone "&"; what follows it is scanned again.
        token.Kind = tkInvalid;
        return p + 1;
    }
    size_t end = p + 2;
    uint64_t value = 0;
    bool fits = true;
    while (BasIsHexDigit(Source[end])) {
        value = value * 16 + static_cast<uint64_t>(HexValue(Source[end]));
        // Once false it stays false, so later digits that overflow the 64-bit value cannot make
        // the literal fit again. Leading zeros do no harm.
        fits = fits && value <= 0xFFFFFFFFu;
        ++end;
    }
    const std::u16string_view digits(Source + p + 2, end - p - 2);
    if (digits.empty() || !fits) {
        token.Kind = tkInvalid;
        token.Text = Keep(u"$" + std::u16string(digits));
        return end;
    }
    // Eight digits with the top bit set are a negative 32-bit value.
    const auto number = static_cast<int32_t>(static_cast<uint32_t>(value));
    // "&HFF" becomes "255" and "&HFFFFFFFF" becomes "-1", with the sign inside the one number
    // token.
    const std::string decimal = std::to_string(number);
    token.Kind = tkNumber;
    token.Text = Keep(std::u16string(decimal.begin(), decimal.end()));
    return end;
}

size_t TBasicTokenizer::ScanNumber(size_t p, TBasicToken& token, TTokenKind previous)
{
    size_t end = p;
    while (BasIsNumberChar(Source[end])) {
        const bool exponent = Source[end] == u'E' || Source[end] == u'e';
        ++end;
        // The character after an exponent letter is taken whatever it is, so
        // that a sign gets through; never the terminating zero, nor a line
        // break, which would vanish into the invalid token with its line.
        if (exponent && Source[end] != 0 && Source[end] != kCR && Source[end] != kLF) ++end;
    }
    token.Text = std::u16string_view(Source + p, end - p);
    // ".5" is stored as "0.5"; end was measured in the source and is not affected.
    if (Source[p] == u'.') token.Text = Keep(u"0" + std::u16string(token.Text));
    double value = 0;
    // Only success counts here, the value is dropped. "1.2.3" is read whole and becomes a single
    // invalid token.
    token.Kind = TryTextToNumber(token.Text, value) ? tkNumber : tkInvalid;
    // A type suffix.
    if (Source[end] == u'#') ++end;
    // A valid number that opens a line is a label, and a colon directly after it goes with it
    // rather than becoming a separator.
    if (token.Kind == tkNumber && previous == tkEndOfLine) {
        token.Kind = tkLabel;
        if (Source[end] == u':') ++end;
    }
    return end;
}

size_t TBasicTokenizer::ScanWord(size_t p, TBasicToken& token, TTokenKind previous)
{
    size_t end = p;
    while (BasIsIdentChar(Source[end]))
        ++end;
    token.Text = std::u16string_view(Source + p, end - p);
    token.Kind = KeywordKind(token.Text);
    if (token.Kind == tkIdentifier) {
        // Spaces passed without finding a colon are not put back; ScanToken would skip them
        // anyway, and the text was taken before them.
        while (Source[end] == u' ')
            ++end;
        // Reached by names only, so "cls:" at the start of a line remains the keyword and a
        // separator.
        if (Source[end] == u':' && previous == tkEndOfLine) {
            token.Kind = tkLabel;
            ++end;
        }
    } else if (token.Kind == tkEnd) {
        // Looks past blanks but not past a line break, so an "end" alone on its line stays tkEnd.
        size_t word = end;
        while (BasIsBlank(Source[word]))
            ++word;
        const char16_t first = AsciiLower(Source[word]);
        // Any other first letter leaves end where it was, and the following word is scanned as a
        // token of its own.
        if (first == u'f' || first == u'i' || first == u's' || first == u'w') {
            size_t wordEnd = word;
            std::u16string upper;
            for (; BasIsLetter(Source[wordEnd]); ++wordEnd)
                upper += static_cast<char16_t>(AsciiLower(Source[wordEnd]) - 32);
            // The second word is consumed even when it matches nothing: "end foo" becomes one
            // invalid token.
            end = wordEnd;
            if (upper == u"WHILE")
                token.Kind = tkEndWhile;
            else if (upper == u"IF")
                token.Kind = tkEndIf;
            else if (upper == u"FUNCTION" || upper == u"SUB")
                token.Kind = tkEndSub;
            else
                token.Kind = tkInvalid; // keeps "end" as written
        }
    } else if (token.Kind == tkComment) {
        return SkipComment(end, token);
    }
    // Relies on tkEnd to tkEndSub being consecutive numbers, 11 to 14, in TTokenKind.
    if (token.Kind >= tkEnd && token.Kind <= tkEndSub) token.Text = {};
    return end;
}

size_t TBasicTokenizer::SkipComment(size_t p, TBasicToken& token)
{
    while (Source[p] != kCR && Source[p] != kLF && Source[p] != 0)
        ++p;
    // The line break is taken together with the comment, so a commented line yields one end of
    // line, and a name or number after it can still be a label.
    if (Source[p] == kCR) ++p;
    if (Source[p] == kLF) ++p;
    token.Kind = tkEndOfLine;
    token.Text = u"REM";
    return p;
}

} // namespace ov
