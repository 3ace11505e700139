#include "ui/ListHelpers.h"
#include "base/Colors.h"
#include "vcl/SystemColors.h"
#include "vcl/TextHelpers.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_CFITSIO
#include <fitsio.h>
#endif

#include <string>
#include <vector>

using namespace ov;

namespace list_helpers_test {

std::string TrimmedForTest(std::string_view text)
{
    return std::string(TrimText(text));
}

// An 80-column card from its text.
std::string Card(const std::string& text)
{
    std::string card = text;
    card.resize(80, ' ');
    return card;
}

TEST(ListHelpers, FileSizesInKilobytesAndMegabytes)
{
    struct TCase
    {
        int64_t K;
        const char* Text;
    };
    const int64_t fiveGiB = int64_t{5} * 1024 * 1024; // in kilobytes
    for (const TCase& c :
         {TCase{0, "0 k "}, TCase{999, "999 k "}, TCase{1000, "1.0 M "}, TCase{1234, "1.2 M "},
          TCase{1999, "1.9 M "}, TCase{9999, "9.9 M "}, TCase{10000, "10 M "}, TCase{fiveGiB, "5242 M "}})
        EXPECT_EQ(FormatFileSizeK(c.K), c.Text) << c.K;
}

TEST(ListHelpers, SlashesInsideQuotesStartNoComment)
{
    EXPECT_EQ(FindUnquotedSlash("30.0 / exposure"), 6);
    EXPECT_EQ(FindUnquotedSlash("'a/b' / c"), 7);
    EXPECT_EQ(FindUnquotedSlash("'a/b'"), 0);
    EXPECT_EQ(FindUnquotedSlash("'it''s/ok' / x"), 12);
    EXPECT_EQ(FindUnquotedSlash(""), 0);
}

TEST(ListHelpers, HeaderCardsSplitIntoKeywordValueAndComment)
{
    struct TCase
    {
        const char* Card;
        const char* Keyword;
        const char* Value;
        const char* Comment;
    };
    for (const TCase& c : {
             TCase{"EXPTIME =                 30.0 / exposure time (s)", "EXPTIME", "30.0",
                   "/ exposure time (s)"},
             TCase{"OBJECT  = 'M31/M32 '          / target", "OBJECT", "'M31/M32 '", "/ target"},
             TCase{"OBJECT  = 'M31/M32 '", "OBJECT", "'M31/M32 '", ""},
             // COMMENT and HISTORY texts keep their slashes in the value.
             TCase{"COMMENT see http://example.org/x", "COMMENT", "see http://example.org/x", ""},
             TCase{"HISTORY I updated this file on 02/03/2011", "HISTORY",
                   "I updated this file on 02/03/2011", ""},
             TCase{"ANNOT   = {ANNOTATE 1 2 3}", "ANNOT", "", "{ANNOTATE 1 2 3}"},
             // "=" in column 10 still counts; in column 12 it does not.
             TCase{"LONGKEYW1= 5", "LONGKEYW1", "5", ""},
             TCase{"KEY        = 5", "KEY        = 5", "", ""},
             TCase{"END", "END", "", ""},
         }) {
        const THeaderCardParts parts = SplitHeaderCard(Card(c.Card));
        EXPECT_EQ(parts.Keyword, c.Keyword) << c.Card;
        EXPECT_EQ(parts.Value, c.Value) << c.Card;
        EXPECT_EQ(parts.Comment, c.Comment) << c.Card;
    }
}

#ifdef ORVETICA_TEST_CFITSIO
// Every keyword card of the file, split, against CFITSIO's own split.
int32_t CompareCardsWithCfitsio(const std::string& path)
{
    fitsfile* file = nullptr;
    int status = 0;
    if (fits_open_file(&file, path.c_str(), READONLY, &status) != 0) return -1;
    int hdus = 0;
    fits_get_num_hdus(file, &hdus, &status);
    int32_t compared = 0;
    for (int hdu = 1; hdu <= hdus && status == 0; ++hdu) {
        fits_movabs_hdu(file, hdu, nullptr, &status);
        int cards = 0;
        fits_get_hdrspace(file, &cards, nullptr, &status);
        for (int k = 1; k <= cards && status == 0; ++k) {
            char record[FLEN_CARD] = {};
            char value[FLEN_VALUE] = {};
            char comment[FLEN_COMMENT] = {};
            fits_read_record(file, k, record, &status);
            const std::string card = Card(record);
            int parseStatus = 0;
            fits_parse_value(record, value, comment, &parseStatus);
            const THeaderCardParts parts = SplitHeaderCard(card);
            const std::string peerComment(TrimmedForTest(comment));
            if (card.compare(8, 2, "= ") == 0) {
                EXPECT_EQ(parts.Keyword, TrimmedForTest(card.substr(0, 8))) << card;
                EXPECT_EQ(parts.Value, TrimmedForTest(value)) << card;
                const std::string ours = parts.Comment.empty() ? "" : TrimmedForTest(parts.Comment.substr(1));
                EXPECT_EQ(ours, peerComment) << card;
                ++compared;
            } else if ((card.starts_with("COMMENT ") || card.starts_with("HISTORY ")) &&
                       card.find('=') == std::string::npos) {
                EXPECT_EQ(parts.Value, peerComment) << card;
                ++compared;
            }
        }
    }
    fits_close_file(file, &status);
    return status == 0 ? compared : -1;
}

TEST(ListHelpers, HeaderCardsSplitAsCfitsioParsesThem)
{
    const int32_t raw = CompareCardsWithCfitsio(ORVETICA_TEST_DATA "/fits/o4sp040b0_raw.fits");
    EXPECT_GT(raw, 100);
    const int32_t history = CompareCardsWithCfitsio(ORVETICA_TEST_DATA "/fits/history_header.fits");
    EXPECT_EQ(history, 5);
}
#endif

TEST(ListHelpers, KeyValueItemsSplitAtTheFirstBar)
{
    TKeyValueParts parts = SplitKeyValueItem("Camera|ZWO ASI294|MC");
    EXPECT_EQ(parts.Key, "Camera");
    EXPECT_EQ(parts.Value, "ZWO ASI294|MC ");
    parts = SplitKeyValueItem("No value here");
    EXPECT_EQ(parts.Key, "No value here ");
    EXPECT_EQ(parts.Value, "???");
    parts = SplitKeyValueItem("|starts with a bar");
    EXPECT_EQ(parts.Key, "|starts with a bar ");
    EXPECT_EQ(parts.Value, "???");
    // The value keeps 99 characters (not bytes) and a blank.
    const std::string longValue(120, 'x');
    EXPECT_EQ(SplitKeyValueItem("k|" + longValue).Value, std::string(99, 'x') + " ");
    std::string degrees;
    for (int i = 0; i < 120; ++i)
        degrees += "\xC2\xB0";
    EXPECT_EQ(SplitKeyValueItem("k|" + degrees).Value.size(), 99 * 2 + 1u);

    EXPECT_TRUE(IsBracketValue("<none> "));
    EXPECT_FALSE(IsBracketValue("<none "));
    EXPECT_FALSE(IsBracketValue("none> "));
}

TEST(ListHelpers, SeparatorsAreShortMarkedEntries)
{
    EXPECT_TRUE(IsListSeparator("_._o_._12"));
    EXPECT_TRUE(IsListSeparator("_._o_._123"));
    EXPECT_FALSE(IsListSeparator("_._o_._1234"));
    EXPECT_FALSE(IsListSeparator("/data/_._o_._1"));
    EXPECT_EQ(ListSeparatorTitle("_._o_._12"), "12");
}

TEST(ListHelpers, FileColumnShowsLessAsItsRoomShrinks)
{
    TFileItem item;
    item.Time = 45000.5 + 1.0 / 86400;           // 2023-03-15 12:00:01
    item.Size = int64_t{3} * 1024 * 1024 * 1024; // 3 GiB: 32-bit sizes would go negative
    EXPECT_EQ(FileListColumnText(&item, 600, 1000), " 2023 03 15   12:00:01     3145 M ");
    EXPECT_EQ(FileListColumnText(&item, 624, 1000), " 2023 03 15   12:00:01     3145 M ");
    EXPECT_EQ(FileListColumnText(&item, 625, 1000), " 2023 03 15  12:00    3145 M ");
    EXPECT_EQ(FileListColumnText(&item, 815, 1000), " 03 15 12:00   ");
    EXPECT_EQ(FileListColumnText(nullptr, 100, 1000), "    ");
    item.Size = 1999 * 1024;
    EXPECT_EQ(FileListColumnText(&item, 100, 1000), " 2023 03 15   12:00:01     1.9 M ");
}

TEST(ListHelpers, FileItemColoursFollowTheWindowColour)
{
    vcl::ResetSystemColors();
    const TColor window = vcl::SysColor(vcl::clWindow);
    // Light window: the tint itself.
    EXPECT_EQ(FileListItemColor(false, false, false, false), window);
    EXPECT_EQ(FileListItemColor(true, false, false, false), PaleBlueColor());
    EXPECT_EQ(FileListItemColor(true, true, false, false), PaleBlueColor2());
    EXPECT_EQ(FileListItemColor(true, false, false, true), PaleBlueColor2());
    EXPECT_EQ(FileListItemColor(true, false, true, false),
              ColorAdd(ColorSub(ColorBlend(PaleBlueColor(), window, 128), 0x400000), 0x002424));
    EXPECT_EQ(FileListItemColor(false, false, true, false), ColorAdd(ColorSub(window, 0x400000), 0x002424));

    // Dark window: the tint lifted, more for the focused unselected entry.
    vcl::SetSystemColor(vcl::COLOR_WINDOW, 0x303030);
    EXPECT_EQ(FileListItemColor(true, false, false, false), ColorAdd(PaleBlueColor(), 0x100800));
    EXPECT_EQ(FileListItemColor(false, true, false, false), ColorAdd(PaleBlueColor2(), 0x101800));
    vcl::ResetSystemColors();
}

} // namespace list_helpers_test
