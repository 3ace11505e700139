#include "ui/FormTranslation.h"

#include "core/ui/LanguageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov {
namespace {

using TLines = std::vector<std::string>;

class FormTranslationTest : public test::LanguageTest
{
};

TEST_F(FormTranslationTest, WhichControlTextsAreLookedUp)
{
    struct Case
    {
        std::string text;
        bool label;
        bool lookedUp;
    };
    const std::vector<Case> cases = {
        {"12 stars", true, true},   // a label always
        {"12 stars", false, false}, // second character a digit
        {"1.5", false, true},       // second character the point
        {"x2", false, false},
        {"2x", false, true},
        {"OK", false, true},
        {"A", false, false}, // one character never
        {"A", true, false},
        {"", true, false},
        {std::string(249, 'a'), false, true},
        {std::string(250, 'a'), true, false}, // 250 and more never
        // Lengths count UTF-16 code units: U+1D6FC is two.
        {"\xF0\x9D\x9B\xBC", false, true},
        {"\xF0\x9D\x9B\xBC" + std::string(247, 'a'), false, true},
        {"\xF0\x9D\x9B\xBC" + std::string(248, 'a'), false, false},
        // The second character, not the second byte.
        {"\xC3\xA9"
         "5",
         false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsControlTextTranslated(c.text, c.label), c.lookedUp)
            << c.text.substr(0, 12) << " label " << c.label;
}

TEST_F(FormTranslationTest, ControlTextsAndItems)
{
    UseLines({"12 stars=12 etoiles", "1.5=1,5", "Close=Fermer", "Mean=Moyenne", "A=Un"});
    EnableMissingTexts();
    EXPECT_EQ(TranslateControlText("12 stars", true), "12 etoiles");
    EXPECT_EQ(TranslateControlText("12 stars", false), "12 stars");
    EXPECT_EQ(TranslateControlText("1.5", false), "1,5");
    EXPECT_EQ(TranslateControlText("A", true), "A");
    EXPECT_EQ(TranslateControlText("Close", false), "Fermer");
    EXPECT_EQ(TranslateControlText("Other", false), "Other");

    TLines items{"Mean", "Median", "Close"};
    TranslateItems(items);
    EXPECT_EQ(items, (TLines{"Moyenne", "Median", "Fermer"}));

    // Texts that are not looked up are not missing either.
    EXPECT_EQ(GlobalMissingTexts.Texts(), (TLines{"Other", "Median"}));
}

} // namespace
} // namespace ov
