// History and annotation texts packed into HISTORY and COMMENT cards.
//
// Lengths and columns count characters (code points), as everywhere in the
// header; the history lines and the annotation texts are UTF-8.

#include "base/fits/HistoryCards.h"
#include "vcl/TextHelpers.h"

#include "base/fits/TFitsStrings.h"
#include "vcl/Utf8.h"

#include <string_view>

namespace ov {

namespace {

constexpr std::string_view kItemPrefix = "HISTORY ";
// These 12 characters and 68 of text fill a card of 80. An item card fills it with 8 + 68 + 4.
constexpr std::string_view kContinuationPrefix = "HISTORY   {_";
// The continuation mark as it stands in a card from column 9 on.
constexpr std::string_view kContinuationMark = "  {_";
constexpr std::string_view kAnnotationPrefix = "COMMENT {ANNOTATE ";

constexpr size_t kCardChars = 80;
// A history line: text of at least this many characters, then "Annn".
constexpr size_t kHistoryTextChars = 68;
constexpr size_t kCodeChars = 4;
constexpr size_t kShortestHistoryLine = kHistoryTextChars + kCodeChars;
// At most 20 * 68 = 1360 characters of text are stored for one history line; what follows is left
// out.
constexpr size_t kMaxHistoryPieces = 20;
// The prefix takes 18 columns, so 61 characters reach column 79 and leave column 80 for the mark.
constexpr size_t kAnnotationPieceChars = 61;
// Columns before the continuation mark of an annotation card.
constexpr size_t kAnnotationFilledChars = kCardChars - 1;

// Text followed by blanks up to Width characters ("%-<width>s").
std::string PaddedTo(std::string text, size_t width)
{
    // The width counts characters and not bytes, so that a mark added afterwards lands in the
    // right column for accented text too. Longer text is not cut.
    const size_t length = Utf8Length(text);
    if (length < width) text.append(width - length, ' ');
    return text;
}

bool IsItemCard(std::string_view card)
{
    if (!card.starts_with(kItemPrefix) || Utf8Length(card) != kCardChars) return false;
    const auto column = [card](size_t n) { return Utf8Copy(card, n, 1); };
    // A character of several bytes fails the size test, so its first byte is not taken for a
    // digit.
    const auto isDigit = [](std::string_view c) { return c.size() == 1 && IsAsciiDigit(c[0]); };
    return column(77) == "A" && isDigit(column(78)) && isDigit(column(80));
}

} // namespace

bool FitsIsHistoryItemCard(const TFitsStrings& header, int32_t index)
{
    return IsItemCard(header[index]);
}

bool FitsIsHistoryContinuation(const TFitsStrings& header, int32_t index)
{
    return header[index].starts_with(kContinuationPrefix);
}

bool TFitsStrings::HasHistoryItems() const
{
    for (const std::string& line : lines_)
        if (IsItemCard(line)) return true;
    return false;
}

void TFitsStrings::DeleteHistoryItems()
{
    // The continuations must go together with their item cards: ExtractHistoryItems would join any
    // left behind to the item card above them.
    std::erase_if(lines_, [](const std::string& line) {
        return IsItemCard(line) || line.starts_with(kContinuationPrefix);
    });
}

void TFitsStrings::TrimHistoryItemCards()
{
    // Cutting to 76 characters removes the code "Annn". The card then no longer passes IsItemCard,
    // so the other history methods treat it as plain HISTORY text, and a second call finds nothing
    // to cut.
    for (std::string& line : lines_)
        if (IsItemCard(line)) line.resize(Utf8Offset(line, kCardChars - kCodeChars));
}

void TFitsStrings::StoreHistoryItems(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        const size_t length = Utf8Length(line);
        // Shorter lines cannot fill an item card and are skipped, as are those without "A" four
        // characters from the end.
        if (length < kShortestHistoryLine) continue;
        const size_t codeStart = Utf8Offset(line, length - kCodeChars);
        if (line[codeStart] != 'A') continue;
        // Exactly 72 characters make one full card: 8 + 68 + 4 = 80.
        if (length == kShortestHistoryLine) {
            AddCard(std::string(kItemPrefix) + line);
            continue;
        }
        const std::string_view code = std::string_view(line).substr(codeStart);
        const std::string_view text = std::string_view(line).substr(0, codeStart);
        const size_t textChars = length - kCodeChars;
        // A line of 204 characters has 200 of text, stored as pieces of 68, 68 and 64. The first
        // piece carries the code, the other two become continuations.
        for (size_t piece = 0; piece < kMaxHistoryPieces && piece * kHistoryTextChars < textChars; ++piece) {
            const std::string_view chars = Utf8Copy(text, piece * kHistoryTextChars + 1, kHistoryTextChars);
            if (piece == 0)
                AddCard(std::string(kItemPrefix) + std::string(chars) + std::string(code));
            else
                AddCard(std::string(kContinuationPrefix) + std::string(chars));
        }
    }
}

void TFitsStrings::ExtractHistoryItems(std::vector<std::string>& lines) const
{
    lines.clear();
    for (const std::string& card : lines_)
        if (IsItemCard(card) || card.starts_with(kContinuationPrefix))
            lines.emplace_back(card.substr(kItemPrefix.size()));

    // From the last line up, so that the continuations of an item card are
    // gathered before the card itself is met.
    std::string pending;
    for (size_t i = lines.size(); i-- > 0;) {
        std::string& line = lines[i];
        if (line.starts_with(kContinuationMark)) {
            // The walk goes upwards, so each piece is put in front of those gathered before it,
            // which restores the reading order.
            pending.insert(0, line.substr(kContinuationMark.size()));
            // Erasing here moves just the lines already visited, so the falling index stays right.
            lines.erase(lines.begin() + static_cast<ptrdiff_t>(i));
        } else if (!pending.empty()) {
            const size_t textEnd = Utf8Offset(line, kHistoryTextChars);
            const std::string code(Utf8Copy(line, kHistoryTextChars + 1, kCodeChars));
            // The code goes back to the end, behind the joined text: 68 + 132 + 4 gives the 204
            // characters that StoreHistoryItems had split.
            line = line.substr(0, textEnd) + pending + code;
            pending.clear();
        }
    }
}

void TFitsStrings::StoreAnnotations(const std::vector<std::string>* annotations)
{
    // The old annotation cards go first, so the list replaces them instead of adding to them. A
    // null list therefore just deletes.
    std::erase_if(lines_, [](const std::string& line) { return line.starts_with(kAnnotationPrefix); });
    if (annotations == nullptr) return;
    for (const std::string& text : *annotations) {
        std::string_view rest = text;
        // A text of exactly 61 characters still fits one closing card. One of 130 takes three,
        // with 61, 61 and 8 characters, and an empty text takes one blank card.
        while (Utf8Length(rest) > kAnnotationPieceChars) {
            const size_t cut = Utf8Offset(rest, kAnnotationPieceChars);
            AddCard(PaddedTo(std::string(kAnnotationPrefix) + std::string(rest.substr(0, cut)),
                             kAnnotationFilledChars) +
                    "_");
            rest.remove_prefix(cut);
        }
        AddCard(PaddedTo(std::string(kAnnotationPrefix) + std::string(rest), kAnnotationFilledChars) + "}");
    }
}

void FitsLoadAnnotations(const std::vector<std::string>& source, std::vector<std::string>& annotations)
{
    annotations.clear();
    std::string pending;
    for (const std::string& line : source) {
        if (!line.starts_with(kAnnotationPrefix)) {
            pending.clear();
            continue;
        }
        // The filling blanks are read too, so a text of 130 characters comes back with 3 * 61 =
        // 183.
        pending += Utf8Copy(line, kAnnotationPrefix.size() + 1, kAnnotationPieceChars);
        const std::string_view mark = Utf8Copy(line, kCardChars, 1);
        if (mark == "}") {
            annotations.push_back(std::move(pending));
            // A moved-from string has no specified content, so it is cleared before the next text
            // is gathered.
            pending.clear();
        } else if (mark != "_") {
            pending.clear();
        }
    }
}

} // namespace ov
