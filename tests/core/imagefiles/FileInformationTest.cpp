/*
 * Checks that IsStarListFile needs both a fitting extension and a title near the start of the
 * file, and that a missing file gives false.
 */
#include "imagefiles/FileInformation.h"

#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(FileInformationTest, StarListsAreKnownByTheirTitleAndExtension)
{
    platform::testing::TTempFolder temp;
    struct TCase
    {
        const char* name;
        // A std::string, since "g.sta" holds a zero byte: its explicit length of 21 keeps the text
        // after it. In "h.sta" the words end at byte 34.
        std::string content;
        bool starList;
    };
    const TCase cases[] = {
        {"a.sta", "Orvetica 9 star file\r\n1 2 3", true},
        {"b.TXT", "Orvetica stars database", true},
        {"c.txt", "xx Orvetica Photometry", true},
        {"d.txt", "star file at the start", false},
        {"e.txt", "640 480\n1 2 3", false},
        {"f.fit", "Orvetica 9 star file", false},
        {"g.sta", std::string("Orvetica\0 9 star file", 21), false},
        {"h.sta", std::string(25, ' ') + "star file", false}, // beyond the 30 bytes read
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsStarListFile(temp.Write(c.name, c.content)), c.starList) << c.name;
    EXPECT_FALSE(IsStarListFile(temp / "missing.sta"));
}

} // namespace
} // namespace ov
