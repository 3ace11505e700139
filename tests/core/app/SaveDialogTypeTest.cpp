#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterMask.h"
#include "app/mainwindow/SaveDialogs.h"
#include "core/app/CommandTestSupport.h"
#include "core/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

// Each type lists every extension its files go by, so a folder's existing
// .fts, .fits, .fz, .jpeg and .tiff files show in the save dialogs.
TEST(SaveDialogTypeTest, EachTypeListsEveryExtensionOfItsFiles)
{
    EXPECT_EQ(SaveDialogFilter(true), "FITS, *.fit (32/16/8 bit)|*.fit;*.fts;*.fits|"
                                      "FITS Compressed|*.fit;*.fits;*.fz|"
                                      "FITS Not compressed|*.fit;*.fts;*.fits|"
                                      "PNG-FITS, *.png (16/8 bit, Adu)|*.png|"
                                      "TIFF, *.tif (16/8 bit, Adu)|*.tif;*.tiff|"
                                      "ASCII, *.txt (32 bit)|*.txt|"
                                      "RAW, *.raw (32 bit)|*.raw|"
                                      "All files, *.*|*.*");
    EXPECT_EQ(SaveDialogFilter(false), "JPEG, *.jpg (8 bit)|*.jpg;*.jpeg|"
                                       "PNG, *.png (8 bit)|*.png|"
                                       "PNG, *.png (16 bit)|*.png|"
                                       "TIFF, *.tif (8 bit)|*.tif;*.tiff|"
                                       "TIFF, *.tif (16 bit)|*.tif;*.tiff|"
                                       "BMP, *.bmp (8 bit)|*.bmp|"
                                       "All files, *.*|*.*");
}

// An existing file of the chosen type, picked in the dialog (and its
// overwriting confirmed there), is the file written; any other name takes
// the type's extension.
TEST(SaveDialogTypeTest, APickedFileOfTheChosenTypeKeepsItsName)
{
    struct Case
    {
        bool Data;
        int32_t Index;
        const char* Chosen;
        const char* Written;
    };
    const Case cases[] = {
        {true, 1, "/d/m31.fits", "/d/m31.fits"},      {true, 1, "/d/m31.FTS", "/d/m31.FTS"},
        {true, 1, "/d/m31.fz", "/d/m31.fit"},         {true, 2, "/d/m31.fz", "/d/m31.fz"},
        {true, 2, "/d/m31.fts", "/d/m31.fit"},        {true, 3, "/d/m31", "/d/m31.fit"},
        {true, 4, "/d/m31.fits", "/d/m31.png"},       {true, 5, "/d/m31.tiff", "/d/m31.tiff"},
        {true, 8, "/d/m31.xyz", "/d/m31.xyz"},        {false, 1, "/d/m31.jpeg", "/d/m31.jpeg"},
        {false, 1, "/d/m31.jp", "/d/m31.jpg"},        {false, 5, "/d/m31.tiff", "/d/m31.tiff"},
        {false, 6, "/d.fits/m31", "/d.fits/m31.bmp"}, {false, 7, "/d/m31.png", "/d/m31.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveDialogFileName(c.Data, c.Index, c.Chosen), c.Written) << c.Chosen << " " << c.Index;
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

// The dialog asked about the name typed; a save that writes another name
// (the type's extension in place of the typed one) asks before replacing
// that file, and a No shows the dialog again.
TEST_F(SaveDialogTypeCommandTest, ASaveAsksBeforeReplacingAFileTheDialogDidNotAskAbout)
{
    using TFileAnswer = vcl::TRecordingUiServices::TFileAnswer;
    platform::test::TTempFolder folder;
    const std::string kept = folder.Write("x.fit", "the night's only frame");
    const auto read = [&kept] {
        std::ifstream in(kept, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto files = [&folder] {
        const std::filesystem::directory_iterator all(folder.Path());
        return std::distance(begin(all), end(all));
    };
    TAstroDocument* document = Open();

    Ui.FileAnswers = {TFileAnswer{{folder / "x.foo"}, 1}, std::nullopt};
    Ui.Answers = {vcl::IDNO};
    EXPECT_EQ(OVMasterImage->SaveAsDialog(true, document), 0);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Text, "x.fit already exists.\nDo you want to replace it?");
    EXPECT_EQ(Ui.Boxes[0].Flags & vcl::MB_TYPEMASK, vcl::MB_YESNO);
    ASSERT_EQ(Ui.FileDialogs.size(), 2u);
    EXPECT_EQ(Ui.FileDialogs[1].Params.FileName, folder / "x.foo");
    EXPECT_EQ(read(), "the night's only frame");
    EXPECT_EQ(files(), 1);

    // A dialog that returns the typed name without the extension: the
    // same question for the name written.
    Ui.FileAnswers = {TFileAnswer{{folder / "x"}, 1}};
    Ui.Answers = {vcl::IDYES};
    EXPECT_EQ(OVMasterImage->SaveAsDialog(true, document), 1);
    EXPECT_EQ(Ui.Boxes.size(), 2u);
    EXPECT_EQ(read().substr(0, 6), "SIMPLE");
    EXPECT_EQ(files(), 1);

    // The name the dialog asked about is written without a second question.
    Ui.FileAnswers = {TFileAnswer{{kept}, 1}};
    EXPECT_EQ(OVMasterImage->SaveAsDialog(true, document), 1);
    EXPECT_EQ(Ui.Boxes.size(), 2u);
}

} // namespace ov::test
