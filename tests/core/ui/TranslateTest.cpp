/*
 * Checks text lookup through the one language in use for the whole process. A test sets a language
 * from lines, from a file or through StartLanguage, and then looks texts up with Translate and its
 * joining and buffer variants. Texts without a translation gather in GlobalMissingTexts, but just
 * while a language is set and collecting is on. As both are shared state, the order of setting,
 * enabling and looking up decides what the tests see.
 */
#include "ui/Translate.h"

#include "core/platform/TempFolder.h"
#include "core/ui/LanguageTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace ov {
namespace {

using platform::test::TTempFolder;
using TLines = std::vector<std::string>;

class TranslateTest : public test::LanguageTest
{
};

TEST_F(TranslateTest, IdentityWithoutALanguage)
{
    EnableMissingTexts();
    EXPECT_EQ(Translate("Close"), "Close");
    EXPECT_EQ(Translate(""), "");
    EXPECT_EQ(TranslateJoin3("Red", "Green", "Blue"), "Red, Green, Blue");
    EXPECT_FALSE(FormsNeedTranslation());
    // No language: nothing is recorded even while collecting.
    EXPECT_TRUE(GlobalMissingTexts.Texts().empty());

    // An empty language file behaves the same.
    UseLines({});
    EXPECT_EQ(Translate("Close"), "Close");
    EXPECT_TRUE(GlobalMissingTexts.Texts().empty());
}

TEST_F(TranslateTest, TranslatesThroughTheLanguageInUse)
{
    // Of two lines with the same key the later one wins, so Close gives Quitter.
    UseLines({"Close=Fermer", "Close=Quitter", "Red=Rouge", "Blue=Bleu"});
    EXPECT_EQ(Translate("Close"), "Quitter");
    EXPECT_EQ(Translate("Green"), "Green");
    std::string out = "old";
    TranslateTo("Red", out);
    EXPECT_EQ(out, "Rouge");
    TranslateBuffer("Blue", out);
    EXPECT_EQ(out, "Bleu");
    // A null text clears the output; the earlier Bleu must not remain.
    TranslateBuffer(nullptr, out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(TranslateJoin2("Red", "Blue"), "Rouge, Bleu");
    EXPECT_EQ(TranslateJoin3("Red", "Green", "Blue"), "Rouge, Green, Bleu");
    EXPECT_EQ(TranslateJoin4("Red", "Red", "Blue", "Close"), "Rouge, Rouge, Bleu, Quitter");
    // Empty parts keep their separators: five parts give four of them.
    EXPECT_EQ(TranslateJoin5("", "Red", "", "Blue", ""), ", Rouge, , Bleu, ");
}

TEST_F(TranslateTest, RecordsTextsWithoutATranslationWhileCollecting)
{
    UseLines({"Close=Fermer", "Close=", "Open=", "Save=Enregistrer"});
    // Looked up before collecting starts, so it must be absent from the list below.
    Translate("Before");
    EnableMissingTexts();
    // The three spellings of zoom count as one text, kept as first seen, and the empty text is not
    // recorded.
    for (const char* text : {"Close", "Open", "Save", "Zoom", "zoom", "ZOOM", ""})
        Translate(text);
    // Close had a translation before its empty line; Open never had one.
    EXPECT_EQ(GlobalMissingTexts.Texts(), (TLines{"Open", "Zoom"}));
}

TEST_F(TranslateTest, FormsNeedMoreThanOneLine)
{
    // The number of lines decides, not the number of translations: one working line is too few,
    // while a comment line counts as the second.
    UseLines({"Close=Fermer"});
    EXPECT_EQ(Translate("Close"), "Fermer");
    EXPECT_FALSE(FormsNeedTranslation());
    UseLines({"; French", "Close=Fermer"});
    EXPECT_TRUE(FormsNeedTranslation());
}

TEST_F(TranslateTest, LoadLanguageFileKeepsTheLanguageWhenTheFileIsMissing)
{
    TTempFolder folder;
    // The lines end in CR LF, so a plain Fermer below also shows that the CR is not part of the
    // translation.
    const std::string file = folder.Write("QLng9_FR.ini", "Close=Fermer\r\nOpen=Ouvrir\r\n");
    EXPECT_TRUE(LoadLanguageFile(file));
    EXPECT_EQ(Translate("Close"), "Fermer");
    EXPECT_FALSE(LoadLanguageFile(folder / "QLng9_DE.ini"));
    EXPECT_EQ(Translate("Close"), "Fermer");
}

TEST_F(TranslateTest, StartLanguage)
{
    TTempFolder folder;
    // The name is in lower case, so on a file system that tells case apart the code FR is found
    // only if it is folded first.
    folder.Write("qlng9_fr.ini", "Close=Fermer\r\nOpen=Ouvrir\r\n");
    struct Case
    {
        std::string code;
        TLines arguments;
        bool loaded;
        bool collecting;
    };
    // Collecting needs "lang" in lower case as the sole argument; a second argument or capitals
    // leave it off, though the language still loads.
    const std::vector<Case> cases = {
        {"FR", {"lang"}, true, true},
        {"fr", {}, true, false},
        {"FR", {"LANG"}, true, false},
        {"FR", {"lang", "x.fit"}, true, false},
        {"FR", {"x.fit"}, true, false},
        // Nothing collected without a language file, even with "lang".
        {"DE", {"lang"}, false, false},
        {"../fr", {"lang"}, false, false},
    };
    for (const Case& c : cases) {
        // A failed load keeps the language in use, so without this the DE row would still see
        // Fermer from the row before.
        SetLanguage(nullptr);
        GlobalMissingTexts.Reset();
        EXPECT_EQ(StartLanguage(folder.Path(), c.code, c.arguments), c.loaded) << c.code;
        EXPECT_EQ(GlobalMissingTexts.Enabled(), c.collecting) << c.code;
        EXPECT_EQ(Translate("Close"), c.loaded ? "Fermer" : "Close") << c.code;
    }
}

// Lookups from other threads while the language changes: every result is one
// of the two languages' texts, never a torn one. Also meant for a run under
// ThreadSanitizer.
TEST_F(TranslateTest, LookupsAreSafeWhileTheLanguageChanges)
{
    // The file objects are const and held here for the whole test, so the loop below merely swaps
    // which one is in use.
    const auto french = std::make_shared<const TLanguageFile>(TLines{"Close=Fermer", "Open=Ouvrir"});
    const auto german = std::make_shared<const TLanguageFile>(TLines{"Close=Schliessen", "Open=Oeffnen"});
    EnableMissingTexts();
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> lookups{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const std::string close = Translate("Close");
                // Neither language has this text, so it must come back unchanged, and it is the
                // one text that can be recorded as missing.
                const std::string other = Translate("Other");
                if ((close != "Close" && close != "Fermer" && close != "Schliessen") || other != "Other")
                    ++wrong;
                ++lookups;
            }
        });
    }
    // Goes on past 2000 changes until the readers have made 20000 lookups, so that the two overlap
    // even if the threads start late. The language cycles through none, French and German.
    for (int i = 0; i < 2000 || lookups < 20000; ++i)
        SetLanguage(i % 3 == 0 ? nullptr : i % 3 == 1 ? french : german);
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
    // Which languages the readers happened to meet is up to the scheduler;
    // whatever they recorded is the one missing text, once.
    const TLines recorded = GlobalMissingTexts.Texts();
    EXPECT_TRUE(recorded.empty() || recorded == TLines{"Other"});
    // With the readers joined, French is certain to be in use, so this lookup must record the
    // text, or find it already there and add no second entry.
    SetLanguage(french);
    Translate("Other");
    EXPECT_EQ(GlobalMissingTexts.Texts(), TLines{"Other"});
}

} // namespace
} // namespace ov
