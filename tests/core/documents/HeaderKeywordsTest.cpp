// The keywords a document writes before a FITS save, and the history and
// annotations it reads back from a header.

#include "core/documents/DocumentTestSupport.h"

#include "base/display/TCurvePoints.h"
#include "base/fits/HistoryCards.h"

namespace ov {
namespace {

using test::DocumentTest;

class HeaderKeywords : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        doc = MakeDocument(8, 6, false, 10.0f);
        doc->Image->Header.SetImageFormat(8, 6, 16, false);
    }
    TFitsStrings& Header() { return doc->Image->Header; }
    std::string Text(std::string_view key)
    {
        bool found = false;
        return Header().GetString(key, found);
    }
    std::unique_ptr<TAstroDocument> doc;
};

TEST_F(HeaderKeywords, DisplayCardsFollowTheCurveAndTheOption)
{
    doc->Image->SetLevels(10.0f, 900.0f, TAVisu::kCurveCustom);
    doc->AddSaveKeywords();
    EXPECT_EQ(Text("AVISUCRV"), CurveToText(doc->Image->Visu.Curve));
    bool found = false;
    EXPECT_EQ(Header().GetFloat("AVISUTYP", found), 1002.0);

    // Another kind rewrites the levels and leaves the earlier curve card.
    doc->Image->SetLevels(20.0f, 800.0f, 0);
    doc->AddSaveKeywords();
    EXPECT_EQ(Header().GetFloat("AVISUTYP", found), 0.0);
    EXPECT_EQ(Header().GetFloat("AVISUMIN", found), 20.0);
    EXPECT_TRUE(Header().HasKey("AVISUCRV"));

    GlobalOptions.Files.AddVisuKeys = false;
    doc->AddSaveKeywords();
    for (const char* key : {"AVISUMIN", "AVISUMAX", "AVISUTYP", "AVISUCRV"})
        EXPECT_FALSE(Header().HasKey(key)) << key;
}

TEST_F(HeaderKeywords, ObservatoryAndInstrumentCardsRespectExistingOnes)
{
    GlobalOptions.Files.AddObsKeysOnSave = true;
    GlobalOptions.Files.AddInsKeysOnSave = true;
    GlobalOptions.Observatory.Telescope = "C14";
    GlobalOptions.Observatory.Observer = "Ann";
    Header().SetString("TELESCOP", "Refractor", true);

    GlobalOptions.Files.DontOverwriteKeys = true;
    doc->AddSaveKeywords();
    EXPECT_EQ(Text("TELESCOP"), "Refractor");
    EXPECT_EQ(Text("OBSERVER"), "Ann");
    EXPECT_TRUE(Header().HasKey("SITELAT"));
    EXPECT_TRUE(Header().HasKey("FOCALLEN"));

    GlobalOptions.Files.DontOverwriteKeys = false;
    doc->AddSaveKeywords();
    EXPECT_EQ(Text("TELESCOP"), "C14");
}

TEST_F(HeaderKeywords, CreatorIsNeverOverwrittenAndRowOrderAlways)
{
    GlobalOptions.Files.DontOverwriteKeys = false;
    doc->AddSaveKeywords();
    EXPECT_EQ(Text("CREATOR"), "Orvetica 9.0");
    EXPECT_EQ(Text("ROWORDER"), "BOTTOM-UP");
    Header().SetString("CREATOR", "Other program", true);
    Header().SetString("ROWORDER", "TOP-DOWN", true);
    GlobalOptions.Files.DontOverwriteKeys = true;
    doc->AddSaveKeywords();
    EXPECT_EQ(Text("CREATOR"), "Other program");
    EXPECT_EQ(Text("ROWORDER"), "BOTTOM-UP");
}

TEST_F(HeaderKeywords, AnnotationsTravelThroughTheHeader)
{
    const std::string line = "06>Orion Nebula, a rather long label that needs two cards[Arial#10 0 0] 10 20 "
                             "30 40 14211256 14211256 2 1 0";
    auto annotation = std::make_unique<TAnnotation>();
    ASSERT_TRUE(annotation->FromText(line));
    doc->Annotations->Add(std::move(annotation));
    doc->AddSaveKeywords();

    auto other = MakeDocument(8, 6);
    other->Image->Header = Header();
    other->LoadAnnotationsFromHeader();
    ASSERT_EQ(other->Annotations->Count(), 1);
    EXPECT_EQ(AnnotationToText(*other->Annotations->Items[0]), line);
    EXPECT_FALSE(other->AnnotationsModified());

    // An untouched empty list leaves the cards; an emptied one removes them.
    other->Annotations->Items.clear();
    other->AddSaveKeywords();
    std::vector<std::string> cards;
    FitsLoadAnnotations(other->Image->Header.Lines(), cards);
    EXPECT_EQ(cards.size(), 1u);
    other->SetAnnotationsModified(true);
    other->AddSaveKeywords();
    cards.clear();
    FitsLoadAnnotations(other->Image->Header.Lines(), cards);
    EXPECT_TRUE(cards.empty());
}

TEST_F(HeaderKeywords, HistoryTravelsThroughTheHeader)
{
    const double params[] = {1.5, 2.0};
    doc->History().AddFilterParams(31, false, params, 1);
    doc->History().AddEvent(10, false, "49,49");
    doc->WriteHistoryToHeader();
    EXPECT_TRUE(Header().HasHistoryItems());

    auto other = MakeDocument(8, 6);
    other->Image->Header = Header();
    other->LoadHistoryFromHeader();
    ASSERT_EQ(other->History().Count(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(HistoryItemToFileLine(*other->History().GetItem(i)),
                  HistoryItemToFileLine(*doc->History().GetItem(i)));

    // A header without item cards leaves the history alone.
    auto plain = MakeDocument(8, 6);
    plain->History().AddEvent(10, false, "x");
    plain->LoadHistoryFromHeader();
    EXPECT_EQ(plain->History().Count(), 1);

    doc->DeleteHeaderHistory();
    EXPECT_FALSE(Header().HasHistoryItems());
}

} // namespace
} // namespace ov
