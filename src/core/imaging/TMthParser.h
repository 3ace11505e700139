#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The tokens of the formula language.
enum class TMthToken : uint8_t
{
    End,
    // LF, CR, or CR LF taken as one.
    LineEnd,
    Number,
    // A letter or "_", then letters, digits, "_" or ".".
    Name,
    // A name followed, after tabs, spaces or backspaces, by "(" (which the
    // token takes).
    Call,
    // OR, AND, NOT in any case.
    Or,
    And,
    Not,
    // "%" or MOD in any case.
    Modulo,
    // "'", ";", "//" or REM in any case.
    Comment,
    Plus,
    Minus,
    Times,
    Divide,
    Power,
    Equal,
    NotEqual,
    Greater,
    GreaterEqual,
    Lower,
    LowerEqual,
    Open,
    Close,
    Comma,
    Colon,
    BracketOpen,
    BracketClose,
    // Any other character, or a number text that does not convert.
    Invalid
};

// The tokenizer of the formula language: reads one token at a time from a
// formula text.
//
//   TMthParser parser;
//   parser.Start("sqrt (v) * 2");
//   parser.Next();   // Call "sqrt"
//   parser.Next();   // Name "v"
//
// Blanks before a token are the codes 1 .. 9 and 14 .. 32; codes 11 and 12
// are invalid tokens, LF and CR line ends. Numbers start with a digit or "."
// and run over digits, "." and "E"/"e", where an "E" also takes the character
// after it (a sign of the exponent); ".5" reads as 0.5, and the whole text
// must convert (1.2.3 is invalid).
class TMthParser
{
public:
    // Takes the text; no token is read yet.
    void Start(std::string_view text);
    // Reads the next token, unless the current one is the end.
    void Next();

    TMthToken Kind() const { return kind_; }
    // The token's text: a name without "(" for a call.
    std::string_view Text() const { return token_; }
    // The value of a number.
    double Value() const { return value_; }

private:
    void ReadNumber();
    void ReadName();
    void ReadSymbol();

    std::string text_;
    size_t pos_ = 0;
    TMthToken kind_ = TMthToken::Invalid;
    std::string token_;
    double value_ = 0.0;
};

} // namespace ov
