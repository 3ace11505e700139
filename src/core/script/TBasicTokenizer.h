#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The kinds of script tokens. The numbers are part of the language's data:
// PRINT separators are stored on the machine's stack as their kind (5, 45).
enum TTokenKind : uint8_t
{
    tkEndOfText = 0,       // the terminating zero character
    tkAnd = 1,             // "and"
    tkBreak = 2,           // "break", "exit"
    tkCls = 3,             // "cls"
    tkColon = 4,           // ":" statement separator
    tkComma = 5,           // ","
    tkComment = 6,         // "'" or "rem"; never delivered: it becomes tkEndOfLine
    tkContinue = 7,        // "continue"
    tkEndOfLine = 8,       // CR, LF, CR LF; also a whole comment (text "REM")
    tkDim = 9,             // "dim"
    tkElse = 10,           // "else"
    tkEnd = 11,            // "end"
    tkEndIf = 12,          // "endif"; "end" + "if"
    tkEndWhile = 13,       // "endwhile"; "end" + "while"
    tkEndSub = 14,         // "endsub", "endfunction"; "end" + "sub" / "function"
    tkEquals = 15,         // "="
    tkFalse = 16,          // "false"
    tkFor = 17,            // "for"
    tkGosub = 18,          // "gosub", "call"
    tkGoto = 19,           // "goto"
    tkRightBrace = 20,     // "}"
    tkLeftBrace = 21,      // "{"
    tkGreater = 22,        // ">"
    tkGreaterEqual = 23,   // ">="
    tkIdentifier = 24,     // a name that is no keyword
    tkIf = 25,             // "if"
    tkInput = 26,          // "input"
    tkLabel = 27,          // a number or "name:" at the start of a line
    tkLess = 28,           // "<"
    tkLessEqual = 29,      // "<="
    tkMinus = 30,          // "-"
    tkMod = 31,            // "mod"
    tkTimes = 32,          // "*"
    tkNext = 33,           // "next"
    tkNot = 34,            // "not"
    tkUnclosedString = 35, // a string that meets the end of its line or of the text
    tkNotEqual = 36,       // "<>"
    tkNumber = 37,         // decimal or "&H" literal (hexadecimal rewritten in decimal)
    tkOr = 38,             // "or"
    tkPlus = 39,           // "+"
    tkPower = 40,          // "^"
    tkPrint = 41,          // "print"
    tkReturn = 42,         // "return"
    tkRightParen = 43,     // ")"
    tkLeftParen = 44,      // "("
    tkSemicolon = 45,      // ";"
    tkRightBracket = 46,   // "]"
    tkLeftBracket = 47,    // "["
    tkDivide = 48,         // "/"
    tkSub = 49,            // "sub", "function"
    tkStep = 50,           // "step"
    tkString = 51,         // text between double quotes, without them
    tkThen = 52,           // "then"
    tkTo = 53,             // "to"
    tkTrue = 54,           // "true"
    tkInvalid = 55,        // any other character; a failed number; "end" + another F/I/S/W word
    tkWhile = 56,          // "while"
};

// Identifiers, labels and keywords keep their text as written (the END family
// excepted: empty), numbers their literal, strings their contents, invalid
// tokens what was read, a comment's end of line "REM"; other tokens none.
// The text lies in the source or in the tokenizer, and lives as long as both.
struct TBasicToken
{
    TTokenKind Kind = tkEndOfLine;
    std::u16string_view Text;
    int32_t Line = 1; // 1-based source line
};

// What the three passes of the compiler learn from the token stream alike.
struct TBTState
{
    int32_t ForCount = 0;   // FOR tokens reached, counting the NextToken
    bool InSub = false;     // between a SUB/FUNCTION header and its end
    bool InHeader = false;  // on the header line of a subroutine
    std::u16string SubName; // the subroutine being read
};

bool BasIsBlank(char16_t c);      // backspace, tab, space
bool BasIsLetter(char16_t c);     // A-Z, a-z
bool BasIsIdentChar(char16_t c);  // letters, digits, "#", "$", ".", "_"
bool BasIsNumberChar(char16_t c); // digits, ".", "E", "e"
bool BasIsHexDigit(char16_t c);

// Text read as a decimal number: an optional sign, digits with at most one
// ".", at least one digit, an optional exponent ("e" or "E", optional sign,
// digits); nothing else. False (and Value 0) for anything else and for values
// beyond the range of a double.
bool TryTextToNumber(std::u16string_view text, double& value);
// The same, 0 on failure.
double TextToNumber(std::u16string_view text);

// Cuts a script's text into tokens for the compiler's passes, which all run
// over one tokenizer, each from Reset to the end of the text. The text is cut
// once, when the tokenizer is made; every pass replays those tokens. Three slots:
// CurrentToken (consumed last), NextToken (the one a pass examines) and
// LookaheadToken (the one after it). Never fails: bad input becomes an
// invalid or unclosed-string token for the compiler to report.
//
//   TBasicTokenizer t(source);      // the text stays the caller's
//   t.Reset();                      // NextToken: the initial end of line
//   for (t.Next(); t.NextKind() != tkEndOfText; t.Next()) ... t.NextToken ...
class TBasicTokenizer
{
public:
    // Source is read up to its terminating (or first) zero character; it must
    // outlive the tokenizer.
    explicit TBasicTokenizer(const std::u16string& source);
    // The tokens' texts point into the tokenizer.
    TBasicTokenizer(const TBasicTokenizer&) = delete;
    TBasicTokenizer& operator=(const TBasicTokenizer&) = delete;

    // Back to the start with a fresh context; the first token stands in
    // LookaheadToken, NextToken is still the initial end of line.
    void Reset();
    // Moves the slots on and scans the next lookahead; updates State: the end
    // of a subroutine leaves it, SUB/FUNCTION enters it (and its header), an
    // end of line as NextToken ends a header, a FOR as NextToken is counted.
    void Next();

    TBasicToken GetToken() const { return NextToken; }
    TTokenKind CurrentKind() const { return CurrentToken.Kind; }
    TTokenKind NextKind() const { return NextToken.Kind; }
    TTokenKind LookaheadKind() const { return LookaheadToken.Kind; }
    int32_t NextLine() const { return NextToken.Line; }

    // The keyword kind of a word (any letter case); tkIdentifier for a name
    // that is no keyword. One-letter words are never keywords.
    static TTokenKind KeywordKind(std::u16string_view word);

    TBasicToken CurrentToken;
    TBasicToken NextToken;
    TBasicToken LookaheadToken;
    TBTState State;

private:
    // A scanned token; its line is counted again as it is replayed.
    struct TScannedToken
    {
        std::u16string_view Text;
        TTokenKind Kind;
    };

    // Cuts the whole text (of about Length units) into Scanned, up to and
    // with the end of the text.
    void ScanAll(size_t length);
    // The token at Position, without its line; Previous is the kind of the
    // token before it (a number or a name after an end of line is a label).
    void ScanToken(TBasicToken& token, TTokenKind previous);
    size_t ScanString(size_t p, TBasicToken& token);
    size_t ScanHex(size_t p, TBasicToken& token);
    size_t ScanNumber(size_t p, TBasicToken& token, TTokenKind previous);
    size_t ScanWord(size_t p, TBasicToken& token, TTokenKind previous);
    size_t SkipComment(size_t p, TBasicToken& token);
    // A token text that is not in the source as it stands (a rewritten number).
    std::u16string_view Keep(std::u16string text);

    const char16_t* Source;
    size_t Position = 0;
    std::vector<TScannedToken> Scanned;
    size_t Replayed = 0;
    int32_t ReplayedLine = 1;
    std::deque<std::u16string> Rewritten;
};

} // namespace ov
