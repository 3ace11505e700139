/*
 * Tests how documents are named: the display name with its window serial, default names, names for
 * duplicates, entries in square brackets, and the changes of path and extension. Most tests set
 * FilePath directly and read back what a method made of it. Default-name counters, the duplicate
 * names already given and the language outlive a single document, so tests that depend on them
 * reset them or count on from the calls before. The last test checks the memory estimate for an
 * image.
 */
#include "core/documents/DocumentTestSupport.h"
#include "ui/LanguageFile.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test {
namespace {

class NamesTest : public DocumentTest
{
protected:
    void TearDown() override
    {
        // The language is shared by the tests, so it is cleared before the base class cleans up;
        // otherwise translated names would turn up in the next test.
        SetLanguage(nullptr);
        DocumentTest::TearDown();
    }
};

TEST_F(NamesTest, SerialsCountFromOneWithTheWindows)
{
    TFakeWindowFactory windows;
    auto first = MakeDocument(4, 4);
    first->FilePath = "/data/M31.fit";
    auto viewless = MakeDocument(4, 4);
    viewless->FilePath = "/data/M42.fit";
    // The serial comes with the window: the document that gets no view keeps 0.
    ASSERT_TRUE(first->CreateView(0, false));
    // From here the unique_ptr no longer deletes the document, which now has a window.
    TAstroDocument* shown = first.release();
    EXPECT_EQ(shown->Serial, 1u);
    EXPECT_EQ(shown->GetDisplayName(), "#1 M31.fit");
    EXPECT_EQ(shown->MakeDocumentEntry(), "[ #1 M31.fit ]");
    EXPECT_EQ(viewless->GetDisplayName(), "#0 M42.fit");
}

TEST_F(NamesTest, DefaultNamesCountPerKindUpToOneHundred)
{
    auto doc = MakeDocument(4, 4);
    doc->FilePath = "/data/M31.fit";
    std::vector<std::string> names;
    // One round more than there are numbers. Two digits are the minimum width, so 100 is written
    // in full, and the round after it starts again at 01.
    for (int i = 0; i < 101; ++i) {
        doc->AssignDefaultName(0);
        names.push_back(doc->FilePath);
    }
    EXPECT_EQ(names[0], "/data/NoName01.fit");
    EXPECT_EQ(names[98], "/data/NoName99.fit");
    EXPECT_EQ(names[99], "/data/NoName100.fit");
    EXPECT_EQ(names[100], "/data/NoName01.fit");
    // Each kind has its own counter, so this starts at 01 although kind 0 has been used 101 times.
    doc->AssignDefaultName(3);
    EXPECT_EQ(doc->GetFileName(), "FDark01.fit");
    doc->AssignDefaultName(9);
    EXPECT_EQ(doc->GetFileName(), "LRGB01.fit");
    // Kind 9 is the last one with a prefix; 10 and -1 both end up as 00.
    doc->AssignDefaultName(10);
    EXPECT_EQ(doc->GetFileName(), "00.fit");
    doc->AssignDefaultName(-1);
    EXPECT_EQ(doc->GetFileName(), "00.fit");
}

TEST_F(NamesTest, FramePrefixesAreNotTranslated)
{
    // Dark and Flat have translations on purpose, to show that they are not used, while NoName and
    // Mask are translated.
    SetLanguage(std::make_shared<const TLanguageFile>(
        std::vector<std::string>{"NoName=SansNom", "Dark=Noir", "Flat=Plat", "Mask=Masque"}));
    auto doc = MakeDocument(4, 4);
    doc->AssignDefaultName(0);
    EXPECT_EQ(doc->FilePath, "SansNom01.fit");
    doc->AssignDefaultName(1);
    EXPECT_EQ(doc->FilePath, "Dark01.fit");
    doc->AssignDefaultName(2);
    EXPECT_EQ(doc->FilePath, "Flat01.fit");
    doc->AssignDefaultName(5);
    EXPECT_EQ(doc->FilePath, "Masque01.fit");
    // A duplicate of a default name gets a default name again.
    doc->FilePath = "/data/SansNom07.fit";
    // The translated prefix is recognised as well. The number 07 plays no part: the counter stood
    // at 01 after the first call, so 02 follows.
    doc->AssignDuplicateName();
    EXPECT_EQ(doc->FilePath, "/data/SansNom02.fit");
}

TEST_F(NamesTest, DuplicateNames)
{
    struct TCase
    {
        const char* Path;
        const char* Duplicate;
    };
    // A two-digit number after "-" counts up, so 02 becomes 03; other names get "-02". Positions
    // are counted in characters: the two bytes \xc3\xa9 are one letter, so the "." after them is
    // the second character.
    const TCase cases[] = {
        {"/d/a.fit", "/d/NoName01.fit"}, // first "." is the second character
        {"/d/ab.fit", "/d/ab-02.fit"},
        {"/d/X-ab.fit", "/d/X-ab-02.fit"}, // the suffix is no number and stays
        {"/d/NoName03.fit", "/d/NoName01.fit"},
        {"/d/M31.fit", "/d/M31-02.fit"},
        {"/d/M31-02.fit", "/d/M31-03.fit"},
        {"/d/M31-99.fit", "/d/M31-02.fit"}, // n = 0 becomes 2
        {"/d/M31-00.fit", "/d/M31-00-02.fit"},
        {"/d/-12.fit", "/d/-12-02.fit"},  // "-" as the first character is no suffix
        {"/d/abcd", "/d/NoName01.fit"},   // four characters
        {"/d/abcdef", "/d/NoName01.fit"}, // no "."
        {"/d/\xc3\xa9.fits", "/d/NoName01.fit"},
        {"M31.fit", "M31-02.fit"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        // Counters and given names carry over between documents. Without the reset the second
        // NoName case would get 02, and M31-02 could be given just once.
        ResetAstroDocUnit();
        auto doc = MakeDocument(4, 4);
        doc->FilePath = c.Path;
        doc->AssignDuplicateName();
        EXPECT_EQ(doc->FilePath, c.Duplicate);
    }
}

TEST_F(NamesTest, DuplicateNamesAreNotGivenTwice)
{
    auto doc = MakeDocument(4, 4);
    const auto duplicate = [&](const char* path) {
        doc->FilePath = path;
        doc->AssignDuplicateName();
        return doc->GetFileName();
    };
    EXPECT_EQ(duplicate("M31.fit"), "M31-02.fit");
    // M31-02 was given a moment ago, so the search goes on to 03; the next call starts from 02,
    // finds 03 taken as well and ends at 04.
    EXPECT_EQ(duplicate("M31.fit"), "M31-03.fit");
    EXPECT_EQ(duplicate("M31-02.fit"), "M31-04.fit");
    ClearDuplicateNames();
    EXPECT_EQ(duplicate("M31.fit"), "M31-02.fit");
}

TEST_F(NamesTest, DocumentEntries)
{
    EXPECT_EQ(DocumentEntryText("[ #3 M31.fit ]"), "#3 M31.fit");
    EXPECT_EQ(DocumentEntryText("M31.fit"), "M31.fit");
    EXPECT_EQ(DocumentEntryText("/data/M31.fit"), "/data/M31.fit");
    EXPECT_TRUE(IsDocumentEntry("[ #3 M31.fit ]"));
    // An entry has to start the text here, whereas HasDocumentEntry finds it further in. Both
    // brackets are needed, as the last case shows.
    EXPECT_FALSE(IsDocumentEntry("x [ #3 M31.fit ]"));
    EXPECT_TRUE(HasDocumentEntry("x [ #3 M31.fit ]"));
    EXPECT_FALSE(HasDocumentEntry("[ #3 M31.fit"));
}

TEST_F(NamesTest, SavingInPlaceNeedsAFitsPathWithAFolder)
{
    struct TCase
    {
        const char* Path;
        bool InPlace;
    };
    // The extension is compared without regard to case, and the last one decides: "fit.gz" fails,
    // and so does a "." that belongs to the folder.
    const TCase cases[] = {
        {"NoName01.fit", false},  {"/data/M31.FITS", true},    {"/data/M31.fit", true},
        {"/data/M31.fts", true},  {"/data/M31.fz", true},      {"/data/M31.png", false},
        {"/data.fit/M31", false}, {"/data/M31.fit.gz", false},
    };
    auto doc = MakeDocument(4, 4);
    for (const TCase& c : cases) {
        doc->FilePath = c.Path;
        EXPECT_EQ(doc->CanSaveInPlace(), c.InPlace) << c.Path;
    }
}

TEST_F(NamesTest, FileNameWithAnotherExtension)
{
    auto doc = MakeDocument(4, 4);
    doc->FilePath = "/data/a.b.fit";
    EXPECT_EQ(doc->FileNameWithExt("png"), "a.b.png");
    EXPECT_EQ(doc->FileNameWithExt(".png"), "a.b.png");
    // An empty extension also removes the dot, and only the last extension goes: "a.b.fit" becomes
    // "a.b".
    EXPECT_EQ(doc->FileNameWithExt(""), "a.b");
    // The dot in the folder name must not be taken for the start of an extension.
    doc->FilePath = "/data.d/M31";
    EXPECT_EQ(doc->FileNameWithExt("fit"), "M31.fit");
}

TEST_F(NamesTest, RenamingKeepsTheFolderAndTellsTheWindows)
{
    TFakeHistory history("History");
    auto doc = MakeDocument(4, 4);
    doc->FilePath = "/data/M31.fit";
    doc->SetFileName("M42.fit");
    EXPECT_EQ(doc->FilePath, "/data/M42.fit");
    doc->SetFilePath("/other/x.fit");
    EXPECT_EQ(doc->FilePath, "/other/x.fit");
    // One refresh for each of the two setters; writing the FilePath field directly logged nothing.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"History.Refresh", "History.Refresh"}));
}

TEST_F(NamesTest, MemoryInMegabytes)
{
    // The results correspond to 16, 12, 8 and 4 bytes a pixel for the four flag pairs, with a
    // megabyte of 1,000,000 bytes. These 900 million pixels need 14.4 billion bytes, more than 32
    // bits can hold.
    EXPECT_EQ(TAstroDocument::MemoryMBFor(30000, 30000, true, true), 14400);
    EXPECT_EQ(TAstroDocument::MemoryMBFor(30000, 30000, true, false), 10800);
    EXPECT_EQ(TAstroDocument::MemoryMBFor(30000, 30000, false, true), 7200);
    EXPECT_EQ(TAstroDocument::MemoryMBFor(1000, 1000, false, false), 4);
    EXPECT_EQ(TAstroDocument::MemoryMBFor(100, 100, false, false), 0);
    EXPECT_EQ(TAstroDocument::MemoryMBFor(1000, 75, false, false), 1);
    // A colour document of one million pixels at 16 bytes each.
    auto doc = MakeDocument(1000, 1000, true);
    EXPECT_EQ(doc->MemoryMB(true), 16);
}

} // namespace
} // namespace ov::test
