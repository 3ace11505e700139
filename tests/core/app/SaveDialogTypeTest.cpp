#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterMask.h"
#include "app/mainwindow/SaveDialogs.h"
#include "core/app/CommandTestSupport.h"

#include <gtest/gtest.h>

namespace ov::test {

TEST(SaveDialogTypeTest, TheTypedNameTakesTheExtensionOfTheChosenType)
{
    struct Case
    {
        bool Data;
        int32_t Index;
        const char* Typed;
        const char* Name;
    };
    const Case cases[] = {
        {false, 3, "m31.jpg", "m31.png"},
        {false, 1, "m31.png", "m31.jpg"},
        {false, 6, "m31", "m31.bmp"},
        {false, 7, "m31.jpg", ""},
        {true, 2, "m31.tif", "m31.fit"},
        {true, 7, "a.b.fit", "a.b.raw"},
        {true, 8, "m31.fit", ""},
        {true, 4, "/x/m31.fits", "m31.png"},
        {true, 6, ".hidden", ".hidden.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveDialogTypeChangeName(c.Data, c.Index, c.Typed), c.Name) << c.Typed << " " << c.Index;
}

class SaveDialogTypeCommandTest : public CommandTest
{
};

TEST_F(SaveDialogTypeCommandTest, TheViewDialogFollowsTheTypeAndTheMaskDialogKeepsItsName)
{
    TAstroDocument* document = Open();
    Ui.TypeChanges = {{3, "M31.jpg"}};
    EXPECT_EQ(OVMasterImage->SaveAsDialog(false, nullptr), 0);
    EXPECT_EQ(Ui.TypeChangeNames, (std::vector<std::string>{"M31.png"}));

    Ui.TypeChangeNames.clear();
    document->Image->Mask.Allocate();
    Ui.TypeChanges = {{2, "mask.png"}};
    OVMasterMask->SaveToFile("", nullptr);
    ASSERT_EQ(Ui.FileDialogs.size(), 2u);
    EXPECT_TRUE(Ui.TypeChangeNames.empty());
    EXPECT_EQ(Ui.TypeChanges.size(), 1u);
}

} // namespace ov::test
