#include "ui/LanguageFile.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ov {
namespace {

using platform::test::TTempFolder;
using TLines = std::vector<std::string>;

TEST(LanguageFile, KeyHashOfUtf16CodeUnits)
{
    // Expected values computed apart from the program:
    // python3 -c 'def h(s):
    //   b=s.encode("utf-16-le"); u=[b[i]|b[i+1]<<8 for i in range(0,len(b),2)]
    //   return (7+sum((79+13*i)*(c&0xFF) for i,c in enumerate(u)))&0xFFFFFFFF'
    struct Case
    {
        std::string text;
        uint32_t hash;
    };
    const std::vector<Case> cases = {
        {"", 7u},
        {"A", 5142u},
        {"Close", 53692u},
        {"Open file", 112345u},
        {"Fermer\r\nla fen\xC3\xAAtre", 348048u},
        // Only the low byte of a code unit counts: U+0100 adds nothing.
        {"\xC4\x80", 7u},
        {"\xE2\x82\xAC", 13595u},
        // A character beyond U+FFFF is two code units (surrogates).
        {"\xF0\x9D\x9B\xBCx", 39978u},
        {std::string(2000, 'a'), 2536065007u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LangTextHash(c.text), c.hash) << c.text.substr(0, 20);

    // 5000 times U+00FF: the sum passes 2^32 and wraps.
    std::string wraps;
    for (int i = 0; i < 5000; ++i)
        wraps += "\xC3\xBF";
    EXPECT_EQ(LangTextHash(wraps), 2875231843u);
}

TEST(LanguageFile, LastLineOfAKeyDecides)
{
    const TLanguageFile file(TLines{"Close=Fermer", "Open=Ouvrir", "Close=Quitter"});
    EXPECT_EQ(file.Lookup("Close").Text, "Quitter");
    EXPECT_TRUE(file.Lookup("Close").Found);
    EXPECT_EQ(file.Lookup("Open").Text, "Ouvrir");
    EXPECT_EQ(file.LineCount(), 3u);
}

TEST(LanguageFile, EmptyTranslation)
{
    struct Case
    {
        TLines lines;
        std::string text;
        bool found;
    };
    const std::vector<Case> cases = {
        // A later empty translation brings the English text back; the earlier
        // line still counts as found.
        {{"Close=Fermer", "Close="}, "Close", true},
        {{"Close=Fermer", "Close= \t "}, "Close", true},
        // Only an empty translation: no translation at all.
        {{"Close="}, "Close", false},
        {{"Close=   "}, "Close", false},
        // An empty translation followed by a real one.
        {{"Close=", "Close=Quitter"}, "Quitter", true},
    };
    for (const Case& c : cases) {
        const TTranslation result = TLanguageFile(c.lines).Lookup("Close");
        EXPECT_EQ(result.Text, c.text) << c.lines.back();
        EXPECT_EQ(result.Found, c.found) << c.lines.back();
    }
}

TEST(LanguageFile, TranslationKeepsItsBlanks)
{
    const TLanguageFile file(TLines{"Save= Enregistrer "});
    EXPECT_EQ(file.Lookup("Save").Text, " Enregistrer ");
}

TEST(LanguageFile, LineBreakMarks)
{
    const TLanguageFile file(TLines{"Two^pwords=Deux^pmots", "Keep ^P=Garder"});
    const TTranslation result = file.Lookup("Two\r\nwords");
    EXPECT_EQ(result.Text, "Deux\r\nmots");
    EXPECT_TRUE(result.Found);
    EXPECT_FALSE(file.Lookup("Two^pwords").Found);
    // The mark is case-sensitive.
    EXPECT_EQ(file.Lookup("Keep ^P").Text, "Garder");
}

TEST(LanguageFile, TranslationsAreCutTo100CodeUnits)
{
    const std::string hundred(100, 'x');
    EXPECT_EQ(TLanguageFile(TLines{"Long=" + hundred + "yz"}).Lookup("Long").Text, hundred);
    EXPECT_EQ(TLanguageFile(TLines{"Exact=" + hundred}).Lookup("Exact").Text, hundred);

    // Code units, not bytes: 100 "é" (200 bytes) stay whole.
    std::string accents;
    for (int i = 0; i < 101; ++i)
        accents += "\xC3\xA9";
    EXPECT_EQ(TLanguageFile(TLines{"E=" + accents}).Lookup("E").Text, accents.substr(0, 200));

    // A character of two code units that would cross the limit is left out
    // rather than split.
    const std::string ninetyNine(99, 'x');
    EXPECT_EQ(TLanguageFile(TLines{"S=" + ninetyNine + "\xF0\x9D\x9B\xBC"}).Lookup("S").Text, ninetyNine);

    // The cut comes first: blanks for 100 code units mean no translation.
    const TTranslation blanks = TLanguageFile(TLines{"B=" + std::string(100, ' ') + "late"}).Lookup("B");
    EXPECT_EQ(blanks.Text, "B");
    EXPECT_FALSE(blanks.Found);
}

TEST(LanguageFile, TextsThatNeverMatch)
{
    const TLanguageFile file(TLines{"[Section]", "; comment", "", "=Empty key", "Size =Taille", "a=b=c",
                                    "Close=Fermer", "\xC4\x80=X"});
    EXPECT_EQ(file.LineCount(), 8u);
    struct Case
    {
        std::string text;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"", ""},                           // the empty text has no translation
        {"[Section]", "[Section]"},         // a line without "=" translates nothing
        {"Size", "Size"},                   // a blank before "=" belongs to the key
        {"a=b", "a=b"},                     // the key ends at the first "="
        {"Clos", "Clos"},                   // the start of a key is not the key
        {"close", "close"},                 // case counts
        {"Close\xC4\x80", "Close\xC4\x80"}, // same hash as "Close", other key
    };
    for (const Case& c : cases) {
        const TTranslation result = file.Lookup(c.text);
        EXPECT_EQ(result.Text, c.result) << c.text;
        EXPECT_FALSE(result.Found) << c.text;
    }
    EXPECT_EQ(file.Lookup("a").Text, "b=c");
    EXPECT_EQ(file.Lookup("\xC4\x80").Text, "X");
}

TEST(LanguageFile, LoadReadsUtf8WithOrWithoutMark)
{
    TTempFolder folder;
    const std::string withMark = folder.Write("a.ini", "\xEF\xBB\xBF"
                                                       "Close=Fermer\r\n_LANGUAGE=FR\r\n");
    const auto file = TLanguageFile::Load(withMark);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->LineCount(), 2u);
    EXPECT_EQ(file->Lookup("Close").Text, "Fermer");
    EXPECT_EQ(file->Lookup(LanguageTagKey).Text, "FR");

    // Without a mark; a byte that is not UTF-8 reads as Latin-1.
    const std::string latin = folder.Write("b.ini", "Window=Fen\xEAtre\nCity=Citt\xC3\xA0");
    const auto other = TLanguageFile::Load(latin);
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->Lookup("Window").Text, "Fen\xC3\xAAtre");
    EXPECT_EQ(other->Lookup("City").Text, "Citt\xC3\xA0");

    EXPECT_FALSE(TLanguageFile::Load(folder / "none.ini").has_value());
}

TEST(LanguageFile, LanguageCodesAreLettersOnly)
{
    for (const char* code : {"EN", "fr", "De", "PTBR"})
        EXPECT_TRUE(IsValidLanguageCode(code)) << code;
    for (const char* code : {"", "../x", "..", "F/R", "F R", "F1", "FR.ini", "*", "?R", "\xC3\xA9S"})
        EXPECT_FALSE(IsValidLanguageCode(code)) << code;
}

TEST(LanguageFile, FindLanguageFileIgnoresCaseInsideItsFolder)
{
    TTempFolder root;
    std::filesystem::create_directory(root / "Language");
    const std::string folder = root / "Language";
    root.Write("Language/qlng9_fr.INI", "Close=Fermer");
    root.Write("Language/QLng9_DE.ini", "Close=Schliessen");
    // Where a code "../x" would lead.
    std::filesystem::create_directory(root / "Language/QLng9_..");
    root.Write("Language/QLng9_../x.ini", "Close=Dehors");

    EXPECT_EQ(FindLanguageFile(folder, "FR"), folder + "/qlng9_fr.INI");
    EXPECT_EQ(FindLanguageFile(folder + "/", "de"), folder + "/QLng9_DE.ini");
    EXPECT_EQ(FindLanguageFile(folder, "IT"), "");
    EXPECT_EQ(FindLanguageFile(folder, "../x"), "");
    EXPECT_EQ(FindLanguageFile(folder, "..*"), "");
}

} // namespace
} // namespace ov
