/*
 * Splits a formula text into tokens on demand, one per call of Next. Start copies the text and
 * resets the state; Next skips blanks and picks one of three readers by the first character, and
 * the reader sets the kind and moves the position behind what it took. Text that cannot be read
 * gives the Invalid kind rather than an exception, so the user of the tokens decides about the
 * error.
 */
#include "imaging/TMthParser.h"

#include "vcl/TextHelpers.h"

#include <charconv>

namespace ov {

namespace {

// 10 and 13 are left out because ReadSymbol must see them as line ends.
bool IsMthBlank(unsigned char c)
{
    return (c >= 1 && c <= 9) || (c >= 14 && c <= 32);
}

// Applies after the first character; Next sends a leading digit or "." to ReadNumber, so "x.2" is
// one name but ".2x" a number and a name.
bool IsNameChar(unsigned char c)
{
    return IsLetterChar(c) || IsDigitChar(c) || c == '_' || c == '.';
}

// Tab, space and backspace: what may stand between a name and its "(".
bool IsCallBlank(unsigned char c)
{
    return c == 9 || c == 32 || c == 8;
}

} // namespace

void TMthParser::Start(std::string_view text)
{
    text_.assign(text);
    pos_ = 0;
    kind_ = TMthToken::Invalid;
    token_.clear();
    value_ = 0.0;
}

void TMthParser::Next()
{
    if (kind_ == TMthToken::End) return;
    token_.clear();
    while (pos_ < text_.size() && IsMthBlank(static_cast<unsigned char>(text_[pos_])))
        ++pos_;
    if (pos_ >= text_.size()) {
        kind_ = TMthToken::End;
        return;
    }
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (IsDigitChar(c) || c == '.')
        ReadNumber();
    else if (IsLetterChar(c) || c == '_')
        ReadName();
    else
        ReadSymbol();
}

void TMthParser::ReadNumber()
{
    const size_t start = pos_;
    while (pos_ < text_.size()) {
        const unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (IsDigitChar(c) || c == '.') {
            ++pos_;
        } else if (c == 'E' || c == 'e') {
            ++pos_;
            // Takes the exponent's sign, which would otherwise end the number: in "1e-5" the "-"
            // comes along and the loop goes on with the 5. The character is not checked here;
            // "3e*2" is taken whole and fails the conversion.
            if (pos_ < text_.size()) ++pos_;
        } else {
            break;
        }
    }
    token_.assign(text_, start, pos_ - start);
    if (token_[0] == '.') token_.insert(token_.begin(), '0');
    const char* first = token_.data();
    const char* last = first + token_.size();
    const std::from_chars_result r = std::from_chars(first, last, value_, std::chars_format::general);
    // Both tests are needed: from_chars stops without error at the first character it cannot use,
    // so "1.2.3" converts as 1.2 with text left over. A value beyond the range of double fails the
    // first test.
    kind_ = r.ec == std::errc() && r.ptr == last ? TMthToken::Number : TMthToken::Invalid;
}

void TMthParser::ReadName()
{
    const size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(static_cast<unsigned char>(text_[pos_])))
        ++pos_;
    token_.assign(text_, start, pos_ - start);
    while (pos_ < text_.size() && IsCallBlank(static_cast<unsigned char>(text_[pos_])))
        ++pos_;
    // Keywords come before the parenthesis test, so "NOT (a)" yields Not and leaves the "(" for
    // the next token, and "mod(a, b)" is not a call. Whole names are compared: "order" stays a
    // name.
    if (SameTextIgnoringCase(token_, "OR"))
        kind_ = TMthToken::Or;
    else if (SameTextIgnoringCase(token_, "AND"))
        kind_ = TMthToken::And;
    else if (SameTextIgnoringCase(token_, "NOT"))
        kind_ = TMthToken::Not;
    else if (SameTextIgnoringCase(token_, "MOD"))
        kind_ = TMthToken::Modulo;
    else if (SameTextIgnoringCase(token_, "REM"))
        kind_ = TMthToken::Comment;
    else if (pos_ < text_.size() && text_[pos_] == '(') {
        ++pos_;
        kind_ = TMthToken::Call;
    } else {
        kind_ = TMthToken::Name;
    }
}

void TMthParser::ReadSymbol()
{
    const char c = text_[pos_++];
    // At the end of the text the 0 matches no second character, so the cases below need no bounds
    // test.
    const char next = pos_ < text_.size() ? text_[pos_] : '\0';
    const auto two = [this](TMthToken kind) {
        ++pos_;
        kind_ = kind;
    };
    switch (c) {
    case '\n':
        kind_ = TMthToken::LineEnd;
        break;
    case '\r':
        if (next == '\n') ++pos_;
        kind_ = TMthToken::LineEnd;
        break;
    case '+':
        kind_ = TMthToken::Plus;
        break;
    case '-':
        kind_ = TMthToken::Minus;
        break;
    case '*':
        kind_ = TMthToken::Times;
        break;
    case '/':
        // Only the marker is taken; the comment's words stay in the text and would be read as
        // tokens by a further Next.
        if (next == '/')
            two(TMthToken::Comment);
        else
            kind_ = TMthToken::Divide;
        break;
    case '^':
        kind_ = TMthToken::Power;
        break;
    case '%':
        kind_ = TMthToken::Modulo;
        break;
    case '\'':
    case ';':
        kind_ = TMthToken::Comment;
        break;
    case '=':
        kind_ = TMthToken::Equal;
        break;
    case '<':
        if (next == '>')
            two(TMthToken::NotEqual);
        else if (next == '=')
            two(TMthToken::LowerEqual);
        else
            kind_ = TMthToken::Lower;
        break;
    case '>':
        if (next == '=')
            two(TMthToken::GreaterEqual);
        else
            kind_ = TMthToken::Greater;
        break;
    case '(':
        kind_ = TMthToken::Open;
        break;
    case ')':
        kind_ = TMthToken::Close;
        break;
    case ',':
        kind_ = TMthToken::Comma;
        break;
    case ':':
        kind_ = TMthToken::Colon;
        break;
    case '[':
        kind_ = TMthToken::BracketOpen;
        break;
    case ']':
        kind_ = TMthToken::BracketClose;
        break;
    default:
        kind_ = TMthToken::Invalid;
        break;
    }
}

} // namespace ov
