/*
 * Checks reading and rewriting of an ini file whose section and key names match in any case.
 */
#include "platform/RegIniFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace ov::platform {
namespace {

using test::ReadBytes;
using test::TTempFolder;

TEST(RegIniFileTest, NamesCompareWithoutCaseAndOtherSectionsStay)
{
    TTempFolder temp;
    const std::string file = temp.Write("reg.ini", "[Other]\nWindowX=5\n[misc]\nwindowx=12\nJunk\n");
    TRegIniFile registry(file);
    EXPECT_EQ(registry.ReadInteger("Misc", "WindowX", 0), 12);
    EXPECT_EQ(registry.ReadInteger("Misc", "Missing", -3), -3);
    registry.WriteInteger("MISC", "WindowX", 40);
    registry.WriteString("Misc", "Language", "DE");
    registry.WriteString("Toolbars90", "Layout", "AAEC");
    ASSERT_TRUE(registry.UpdateFile());
    // The old header spelling and the line without a value stay, the changed key takes the
    // caller's spelling, new keys go to the end of their section, new sections to the end of the
    // file, and line ends become CRLF.
    EXPECT_EQ(ReadBytes(file), "[Other]\r\nWindowX=5\r\n[misc]\r\nWindowX=40\r\nJunk\r\nLanguage=DE\r\n["
                               "Toolbars90]\r\nLayout=AAEC\r\n");
}

TEST(RegIniFileTest, IntegersThatAreNotNumbersGiveTheDefault)
{
    TTempFolder temp;
    TRegIniFile registry(temp.Write("reg.ini", "[Misc]\nA=12x\nB=\nC=-7\nD=99999999999\n"));
    EXPECT_EQ(registry.ReadInteger("Misc", "A", 1), 1);
    EXPECT_EQ(registry.ReadInteger("Misc", "B", 2), 2);
    EXPECT_EQ(registry.ReadInteger("Misc", "C", 3), -7);
    // 99999999999 is beyond the 32-bit maximum of 2147483647.
    EXPECT_EQ(registry.ReadInteger("Misc", "D", 4), 4);
}

} // namespace
} // namespace ov::platform
