// Annotations saved with a FITS file: the cards another FITS reader sees, and
// the annotations the file gives back when it is opened again.

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterAnnotation.h"
#include "app/commands/TOVMasterImage.h"
#include "core/app/CommandTestSupport.h"
#include "documents/annotations/uAnnotate.h"

#include "core/platform/TempFolder.h"

#ifdef ORVETICA_TEST_CFITSIO
#include <fitsio.h>
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace annotation_cards_test {

using test::CommandTest;

// "COMMENT {ANNOTATE " is 18 characters long; with 61 of text that makes 79, which leaves index
// 79, the last of an 80-character card, for the "_" or "}" mark.
constexpr size_t kCardPrefix = 18;
constexpr size_t kCardText = 61;

#ifdef ORVETICA_TEST_CFITSIO
// Every header card of the first HDU as CFITSIO reads it.
std::vector<std::string> CfitsioCards(const std::string& path)
{
    std::vector<std::string> cards;
    fitsfile* file = nullptr;
    int status = 0;
    // A file that does not open gives an empty list, so callers must not take an empty result
    // alone as proof that there are no annotations.
    if (fits_open_file(&file, path.c_str(), READONLY, &status) != 0) return cards;
    int count = 0;
    fits_get_hdrspace(file, &count, nullptr, &status);
    // CFITSIO numbers header cards from 1, and the first read error ends the loop through status.
    for (int i = 1; i <= count && status == 0; ++i) {
        char card[FLEN_CARD] = {};
        if (fits_read_record(file, i, card, &status) == 0) cards.emplace_back(card);
    }
    fits_close_file(file, &status);
    return cards;
}

// The annotation lines of the cards: each "COMMENT {ANNOTATE " card carries
// 61 characters of a line and ends in "_" while the line goes on, "}" on its
// last card.
std::vector<std::string> AnnotationLinesOf(const std::vector<std::string>& cards)
{
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& card : cards) {
        if (card.rfind("COMMENT {ANNOTATE ", 0) != 0) continue;
        EXPECT_EQ(card.size(), 80u) << card;
        // A shorter card has no index 79 to test, so it is reported above and left out of the
        // line.
        if (card.size() != 80) continue;
        line += card.substr(kCardPrefix, kCardText);
        EXPECT_TRUE(card[79] == '_' || card[79] == '}') << card;
        if (card[79] == '}') {
            // Blanks that pad the last card are no part of the line. If the line is all blanks,
            // find_last_not_of gives npos, npos + 1 wraps to 0 and the whole line is erased.
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
            line.clear();
        }
    }
    // Text left over here means a line whose closing "}" card never came.
    EXPECT_TRUE(line.empty());
    return lines;
}
#endif

class AnnotationCards : public CommandTest
{
protected:
    static std::unique_ptr<TAnnotation> Made(uint8_t kind, const std::string& text, TAnnRect rect)
    {
        auto a = std::make_unique<TAnnotation>();
        a->Kind = kind;
        a->Text = text;
        a->Rect = rect;
        a->FigureColor = 0xFF000020;
        return a;
    }

    platform::test::TTempFolder folder;
};

TEST_F(AnnotationCards, AnnotationsSurviveAFitsSaveAndDeletingAllRemovesTheirCards)
{
    TAstroDocument* document =
        OVMasterImage->OpenFile(std::string(ORVETICA_TEST_DATA) + "/fits/test0.fits", 0, false);
    ASSERT_NE(document, nullptr);
    document->Annotations->Add(Made(akArrow, "M 42", {1, 2, 30, 40}));
    // The text alone has 76 characters, more than the 61 a card holds, so its line must run over
    // at least two cards. The quotes, brackets, "%" and "#" must come back unchanged too.
    document->Annotations->Add(
        Made(akTextBox, "A text of more than sixty-one characters, with 100% of \"quotes\" [and] #marks",
             {5, 5, 90, 60}));
    // An empty text and a negative coordinate must survive as well.
    document->Annotations->Add(Made(akCircle, "", {-3, 7, 8, 19}));
    // Taken before the save, these lines are what both CFITSIO and the program's own reader are
    // held to.
    const std::vector<std::string> lines = AnnotationListToStrings(*document->Annotations);
    const std::string path = folder.Path() + "/annotated.fit";
    ASSERT_EQ(OVMasterImage->SaveDocument(path, true, false, true, false, document), 0);
    EXPECT_FALSE(document->Annotations->Modified);

#ifdef ORVETICA_TEST_CFITSIO
    EXPECT_EQ(AnnotationLinesOf(CfitsioCards(path)), lines);
#endif
    TAstroDocument* reopened = OVMasterImage->OpenFile(path, 0, false);
    ASSERT_NE(reopened, nullptr);
    // The first document is still open, so this makes sure the annotations compared below belong
    // to a second one.
    ASSERT_NE(reopened, document);
    EXPECT_EQ(AnnotationListToStrings(*reopened->Annotations), lines);
    EXPECT_FALSE(reopened->Annotations->Modified);

    // Saving over the same path must drop the cards written before, not just add no new ones.
    OVMasterAnnotation->DeleteAll(reopened);
    ASSERT_EQ(OVMasterImage->SaveDocument(path, true, false, true, false, reopened), 0);
#ifdef ORVETICA_TEST_CFITSIO
    const std::vector<std::string> cards = CfitsioCards(path);
    // Without this, a file that could not be read would pass the next check with no cards at all.
    ASSERT_FALSE(cards.empty());
    EXPECT_TRUE(AnnotationLinesOf(cards).empty());
#endif
    TAstroDocument* again = OVMasterImage->OpenFile(path, 0, false);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->Annotations->IsEmpty());
}

} // namespace annotation_cards_test
} // namespace ov
