// The commands on the selection mask of a document: clear, invert, erode,
// load and save, the mask clipboard, a mask from another image and from the
// found stars.

#include "core/app/CommandTestSupport.h"
#include "core/support/ScriptedAskPrompts.h"

#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterMask.h"
#include "base/image/MaskUndo.h"
#include "base/image/TAMask.h"
#include "base/options/TOVOptions.h"
#include "ui/CommandHelpContexts.h"
#include "ui/LanguageFile.h"
#include "ui/Translate.h"

#include "core/platform/TempFolder.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace ov {
namespace mask_commands_test {

using test::CommandTest;

// Runs the mask commands with the dialogs replaced by scripted answers. A prompt takes the next
// queued answer and counts as cancelled when none is left. What it asked is recorded either way,
// so captions and limits can be checked without answering.
class MaskCommands : public CommandTest
{
protected:
    // A 40 x 30 document whose mask selects the rectangle (5..14, 5..9).
    TAstroDocument* Masked()
    {
        TAstroDocument* document = Open(40, 30);
        TAMask& mask = document->Image->Mask;
        mask.Allocate();
        mask.Fill(0);
        for (int32_t y = 5; y < 10; ++y)
            for (int32_t x = 5; x < 15; ++x)
                mask.SetValue(x, y, TAMask::kFull);
        // The bounds depend on the values, so they are brought up to date after the last one is
        // written.
        mask.UpdateBounds();
        return document;
    }
    // Returns a copy, so that a state taken before a command can be compared with the mask after
    // it.
    static std::vector<uint16_t> Values(const TAMask& mask)
    {
        return {mask.Data(), mask.Data() + mask.Count()};
    }
    // The bit depth in a PNG file's header.
    static int PngBitDepth(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // A PNG file starts with 8 signature bytes and the 4-byte length of the first chunk, which
        // puts the name IHDR at 12. Width and height fill bytes 16 to 23 and the depth is byte 24,
        // hence the need for more than 24 bytes. Anything else gives -1.
        return bytes.size() > 24 && bytes.compare(12, 4, "IHDR") == 0 ? static_cast<uint8_t>(bytes[24]) : -1;
    }

    test::TScriptedAskPrompts prompts;
    platform::test::TTempFolder folder;
};

TEST_F(MaskCommands, InvertSelectsAllOfAnUnmaskedImageAndTwiceGivesTheMaskBack)
{
    TAstroDocument* plain = Open(20, 10);
    // An image without a mask counts as having nothing selected, so inverting allocates a mask and
    // selects every pixel.
    OVMasterMask->Invert(plain);
    ASSERT_TRUE(plain->Image->Mask.IsAllocated());
    for (const uint16_t v : Values(plain->Image->Mask))
        ASSERT_EQ(v, TAMask::kFull);

    TAstroDocument* document = Masked();
    // Taken before the command because Invert changes the mask in place.
    const std::vector<uint16_t> before = Values(document->Image->Mask);
    OVMasterMask->Invert(document);
    EXPECT_EQ(document->Image->Mask.GetValue(0, 0), TAMask::kFull);
    EXPECT_EQ(document->Image->Mask.GetValue(6, 6), 0);
    EXPECT_TRUE(document->Image->Mask.Modified);
    // The state before is in the undo buffer.
    EXPECT_TRUE(document->Image->Mask.InUndoBuffer());
    // MaskUndo is one buffer shared by the documents, which is why the mask is first asked whether
    // the buffer holds its own state.
    EXPECT_EQ(Values(MaskUndo()), before);
    OVMasterMask->Invert(document);
    EXPECT_EQ(Values(document->Image->Mask), before);
}

TEST_F(MaskCommands, ClearNeedsAMaskAndKeepsItForUndo)
{
    TAstroDocument* plain = Open(20, 10);
    // Without a mask the command does nothing, and in particular does not allocate one.
    OVMasterMask->Clear(true, plain);
    EXPECT_FALSE(plain->Image->Mask.IsAllocated());

    TAstroDocument* document = Masked();
    const std::vector<uint16_t> before = Values(document->Image->Mask);
    OVMasterMask->Clear(true, document);
    EXPECT_FALSE(document->Image->Mask.IsAllocated());
    // The document's mask is gone by now, so the undo buffer is where its values survive.
    EXPECT_EQ(Values(MaskUndo()), before);
}

TEST_F(MaskCommands, ErosionAsksTheRadiusAndShrinksTheMask)
{
    TAstroDocument* document = Masked();
    const std::vector<uint16_t> before = Values(document->Image->Mask);
    // No answer is queued, so the prompt is cancelled and the mask must stay as it was. The
    // prompt's setup is recorded all the same.
    OVMasterMask->ErodeDilate(true, document); // cancelled
    EXPECT_EQ(Values(document->Image->Mask), before);
    ASSERT_EQ(prompts.OneSetups.size(), 1u);
    const TAskOneSetup& ask = prompts.OneSetups[0];
    EXPECT_EQ(ask.Caption, "Radius ?");
    EXPECT_EQ(ask.Minimum, 1);
    EXPECT_EQ(ask.Maximum, 49);
    EXPECT_EQ(ask.Start, 3);
    EXPECT_FALSE(ask.RealAllowed);
    EXPECT_TRUE(ask.Remember);

    prompts.Answers.push_back(prompts.Ok({1}));
    OVMasterMask->ErodeDilate(true, document);
    // A reference to the document's own mask, so the checks after the dilation read the new values
    // through it.
    const TAMask& mask = document->Image->Mask;
    // The corner (5, 5) touches unselected pixels and is lost at radius 1. (10, 7) lies two rows
    // inside the rectangle 5..14 x 5..9 and stays.
    EXPECT_EQ(mask.GetValue(5, 5), 0);
    EXPECT_EQ(mask.GetValue(10, 7), TAMask::kFull);
    prompts.Answers.push_back(prompts.Ok({1}));
    OVMasterMask->ErodeDilate(false, document);
    EXPECT_EQ(mask.GetValue(10, 7), TAMask::kFull);
    // Dilating by 1 grows the selection only at its rim, and (20, 20) is more than ten rows below
    // it.
    EXPECT_EQ(mask.GetValue(20, 20), 0);
}

TEST_F(MaskCommands, SavedMasksCarryTheChosenDepthAndLoadBackFullRange)
{
    TAstroDocument* document = Masked();
    const std::string name8 = folder.Path() + "/mask8.png";
    const std::string name16 = folder.Path() + "/mask16.png";
    // An answer holds the file names and the chosen filter, counted from 1. Filter 1 writes 8 bits
    // and filter 2 writes 16, although both have the extension png, so the name alone does not
    // tell the depth.
    Ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{name8}, 1});
    Ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{name16}, 2});
    // An empty name makes the command ask for one through the file dialog.
    ASSERT_TRUE(OVMasterMask->SaveToFile("", document));
    ASSERT_TRUE(OVMasterMask->SaveToFile("", document));
    ASSERT_EQ(Ui.FileDialogs.size(), 2u);
    EXPECT_TRUE(Ui.FileDialogs[0].Save);
    EXPECT_EQ(Ui.FileDialogs[0].Params.DefaultExt, "png");
    EXPECT_EQ(Ui.FileDialogs[0].Params.Filter, "PNG, *.png (8 bit)|*.png|PNG, *.png (16 bit)|*.png");
    EXPECT_EQ(PngBitDepth(name8), 8);
    EXPECT_EQ(PngBitDepth(name16), 16);
    // Both saves enter the list of recent masks, in the order in which they were made.
    EXPECT_EQ(mainForm.RecentMasks, (std::vector<std::string>{name8, name16}));

    // An 8-bit picture of 0 and 255 becomes a mask of 0 and 65535, resampled
    // to the document's size.
    TAstroDocument* other = Open(40, 30);
    // With a name given no dialog is needed. The mask holds only 0 and the full value, so nothing
    // is lost by going through 8 bits.
    ASSERT_TRUE(OVMasterMask->LoadFromFile(name8, other));
    EXPECT_EQ(Values(other->Image->Mask), Values(document->Image->Mask));
    TAstroDocument* larger = Open(80, 60);
    Ui.FileAnswers.push_back(vcl::TRecordingUiServices::TFileAnswer{{name16}, 1});
    ASSERT_TRUE(OVMasterMask->LoadFromFile("", larger));
    EXPECT_EQ(Ui.FileDialogs.back().Params.Filter, "PNG 8-16 bits  *.png|*.png|All files  *.*|*.*");
    // The document is twice as wide and high, so (20, 14) comes from (10, 7) inside the rectangle
    // and (60, 40) from (30, 20) outside it.
    EXPECT_EQ(larger->Image->Mask.GetValue(20, 14), TAMask::kFull);
    EXPECT_EQ(larger->Image->Mask.GetValue(60, 40), 0);

    // Cancelled dialogs and files that cannot be written change nothing.
    EXPECT_FALSE(OVMasterMask->LoadFromFile("", larger));
    // The folder does not exist, so the save returns false and tells the user in a message box.
    // The name is given, so this is a failed write and not a cancelled dialog.
    EXPECT_FALSE(OVMasterMask->SaveToFile(folder.Path() + "/no/such/folder/m.png", document));
    ASSERT_FALSE(Ui.Boxes.empty());
    EXPECT_EQ(Ui.Boxes.back().Caption, "ERROR");
    EXPECT_EQ(Ui.Boxes.back().Text, "Cannot write file to disk");
}

TEST_F(MaskCommands, PasteTakesOnlyAClipboardMaskOfTheSameSize)
{
    TAstroDocument* document = Masked();
    OVMasterMask->CopyToClipboard(document);
    ASSERT_TRUE(MaskClipboard().IsAllocated());

    // One column wider than the mask on the clipboard. The paste is refused rather than resampled,
    // unlike loading from a file.
    TAstroDocument* other = Open(41, 30);
    OVMasterMask->PasteFromClipboard(other);
    EXPECT_FALSE(other->Image->Mask.IsAllocated());

    TAstroDocument* same = Open(40, 30);
    OVMasterMask->PasteFromClipboard(same);
    // The source still has its mask, as copying does not take it away.
    EXPECT_EQ(Values(same->Image->Mask), Values(document->Image->Mask));
    EXPECT_TRUE(same->Image->Mask.Modified);

    // Emptying the program's clipboard empties the mask clipboard too.
    OVMasterImage->EmptyClipboard();
    EXPECT_FALSE(MaskClipboard().IsAllocated());
}

TEST_F(MaskCommands, AMaskFromAnotherImageOfTheSameSizeOnly)
{
    TAstroDocument* document = Open(20, 10);
    // The size is checked before anything is allocated, so the document is left without a mask
    // after the message.
    TAstroDocument* small = Open(10, 10, 200.0f);
    OVMasterMask->FromOtherImage(document, small);
    EXPECT_FALSE(document->Image->Mask.IsAllocated());
    ASSERT_FALSE(Ui.Boxes.empty());
    EXPECT_EQ(Ui.Boxes.back().Caption, "Mask");
    EXPECT_EQ(Ui.Boxes.back().Text, "Images are not the same size");

    TAstroDocument* same = Open(20, 10, 200.0f);
    OVMasterMask->FromOtherImage(document, same);
    ASSERT_TRUE(document->Image->Mask.IsAllocated());
    // Grey values of 0 to 255 are spread over the 16-bit range by a factor of 257: 255 becomes
    // 65535, and 200 becomes 51400.
    EXPECT_EQ(document->Image->Mask.GetValue(3, 3), 200 * 257);
}

TEST_F(MaskCommands, StarsGiveSoftDiscsSizedByTheirWidth)
{
    TAstroDocument* none = Open(60, 60);
    // Without stars there is a message and the command ends before asking for the sizes.
    OVMasterMask->CreateFromStars(none);
    ASSERT_FALSE(Ui.Boxes.empty());
    EXPECT_EQ(Ui.Boxes.back().Caption, "Mask");
    EXPECT_TRUE(prompts.TwoSetups.empty());

    TAstroDocument* document = Open(60, 60);
    TStarItem star;
    star.Xc = 30;
    star.Yc = 30;
    star.FWHM = 4;
    document->Stars.Add(star);
    // 100 percent keeps the size that follows from the star's width, and 2 is the softening in
    // pixels.
    prompts.Answers.push_back(prompts.Ok({100, 2}));
    OVMasterMask->CreateFromStars(document);
    ASSERT_EQ(prompts.TwoSetups.size(), 1u);
    const TAskTwoSetup& ask = prompts.TwoSetups[0];
    EXPECT_EQ(ask.Caption, "Size [%] , soften mask edges [pixels]");
    EXPECT_EQ(ask.Start1, 100);
    EXPECT_EQ(ask.Minimum1, 50);
    EXPECT_EQ(ask.Maximum1, 200);
    EXPECT_EQ(ask.Step1, 10);
    EXPECT_EQ(ask.Start2, 2);
    EXPECT_EQ(ask.Maximum2, 10);

    // FWHM 4: radius 5.375 with a soft edge of 2.75 pixels.
    TAMask expected;
    expected.SetSize(60, 60);
    expected.Allocate();
    expected.Fill(0);
    // Drawn with the mask's own function, so the comparison checks the centre, radius and edge
    // that the command chose and not how a soft disc is drawn.
    expected.FillCircleSoft(30, 30, 5.375, 2.75);
    EXPECT_EQ(Values(document->Image->Mask), Values(expected));
    EXPECT_EQ(document->Image->Mask.GetValue(30, 30), TAMask::kFull);
    // Seven pixels from the centre, where the soft edge has already run out.
    EXPECT_EQ(document->Image->Mask.GetValue(30, 37), 0);
}

// The prompts' captions come in the language in use, as every other prompt's
// do; they once stayed in English.
TEST_F(MaskCommands, PromptsAreTranslated)
{
    // The language is global. Restoring it in a destructor also covers an early return by a failed
    // ASSERT, so later tests get their English captions.
    struct TLanguageInUse
    {
        TLanguageInUse()
        {
            // Captions are translated piece by piece. The parts without an entry, such as [%] and
            // the question mark, stay as they are, and the softening text begins in lower case
            // inside the caption although its entry is written in capitals.
            SetLanguage(std::make_shared<const TLanguageFile>(std::vector<std::string>{
                "Radius=Rayon", "Size=Taille", "Soften mask edges=ADOUCIR les bords", "[pixels]=[px]"}));
        }
        ~TLanguageInUse() { SetLanguage(nullptr); }
    } french;
    // Both prompts are left without an answer and so are cancelled; their recorded setups are all
    // that is needed here.
    OVMasterMask->ErodeDilate(false, Masked());
    TAstroDocument* document = Open(20, 20);
    // A default star is enough to get past the check for stars and reach the prompt.
    document->Stars.Add(TStarItem{});
    OVMasterMask->CreateFromStars(document);
    ASSERT_EQ(prompts.OneSetups.size(), 1u);
    EXPECT_EQ(prompts.OneSetups[0].Caption, "Rayon ?");
    ASSERT_EQ(prompts.TwoSetups.size(), 1u);
    EXPECT_EQ(prompts.TwoSetups[0].Caption, "Taille [%] , adoucir les bords [px]");
    // Create from stars shows the help button of its menu command; the
    // radius of erosion and dilation has none.
    EXPECT_EQ(prompts.TwoSetups[0].HelpContext, kMaskFromStarsHelpContext);
    EXPECT_GT(kMaskFromStarsHelpContext, 0);
    EXPECT_EQ(prompts.OneSetups[0].HelpContext, 0);
}

} // namespace mask_commands_test
} // namespace ov
