// The clipboard commands: the program's own copy against a foreign picture,
// pasting as a new image and into the selection.

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/image/StoredImage.h"
#include "base/options/TOVOptions.h"
#include "core/app/CommandTestSupport.h"
#include "documents/forms/LiveDialogs.h"

#include <gtest/gtest.h>

namespace ov::test {
namespace {

// Ramp gives each pixel a value that tells its place, so a wrong offset or a flipped row shows in
// a single comparison. ForeignPicture changes the fake clipboard directly, without going through
// the commands under test.
class ImageClipboard : public CommandTest
{
protected:
    // A document whose pixel (x, y) is x + 1000 y.
    TAstroDocument* Ramp(int32_t w, int32_t h)
    {
        TAstroDocument* document = Shown(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                document->Image->Main->SetPixel(x, y, static_cast<float>(x + 1000 * y));
        document->ComputeImageRange();
        return document;
    }

    // A grey picture another program put on the clipboard.
    void ForeignPicture(int32_t w, int32_t h, uint8_t grey)
    {
        Ui.ClipboardBitmap = std::make_unique<vcl::TBitmap>(w, h, vcl::TPixelFormat::pf32bit);
        // Multiplying by 0x010101 repeats the grey in the three low bytes: 77 (0x4D) becomes
        // 0x4D4D4D with a zero top byte. All rows are alike, so the order of the scan lines does
        // not matter.
        for (int32_t r = 0; r < h; ++r)
            for (int32_t x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(Ui.ClipboardBitmap->ScanLine(r))[x] = 0x010101u * grey;
        // A bitmap with an empty marker counts as foreign; a marker left over from an earlier
        // CopyToClipboard could let it pass for the program's own copy.
        Ui.ClipboardMarker.clear();
    }

    TOVMasterImage& Commands() { return *OVMasterImage; }
};

TEST_F(ImageClipboard, OwnCopyPastesItsDataAndAForeignPictureReplacesIt)
{
    TAstroDocument* source = Ramp(10, 8);
    // The bounds are inclusive, first in x and then in y: columns 2 to 5 and rows 1 to 3 give 4 x
    // 3 pixels. Their corners hold 2 + 1000 * 1 = 1002 and 5 + 1000 * 3 = 3005.
    source->SelectRect(2, 5, 1, 3);
    Commands().CopyToClipboard(source);
    ASSERT_TRUE(StoredImageHasData());
    EXPECT_FALSE(Commands().ClipboardHoldsForeignPicture());
    ASSERT_NE(Ui.ClipboardBitmap, nullptr);
    EXPECT_EQ(Ui.ClipboardBitmap->Width(), 4);
    EXPECT_EQ(Ui.ClipboardBitmap->Height(), 3);

    // The own copy keeps the data, not the rendering.
    TAstroDocument* pasted = Commands().PasteAsNew();
    ASSERT_NE(pasted, nullptr);
    ASSERT_TRUE(pasted->HasSize(4, 3));
    EXPECT_EQ(pasted->Image->GetPixel(0, 0), 1002.0f);
    EXPECT_EQ(pasted->Image->GetPixel(3, 2), 3005.0f);
    EXPECT_TRUE(pasted->IsModified());
    EXPECT_EQ(pasted->GetFileName().substr(0, 6), "NoName");

    // Another program's picture wins although the stored image holds data.
    ForeignPicture(3, 2, 77);
    EXPECT_TRUE(Commands().ClipboardHoldsForeignPicture());
    TAstroDocument* foreign = Commands().PasteAsNew();
    ASSERT_NE(foreign, nullptr);
    ASSERT_TRUE(foreign->HasSize(3, 2));
    EXPECT_EQ(foreign->Image->GetPixel(1, 1), 77.0f);
    // Pasting the foreign picture also drops the stored image, so the older own copy is no longer
    // there to paste.
    EXPECT_FALSE(StoredImageHasData());

    Commands().EmptyClipboard();
    EXPECT_EQ(Ui.ClipboardBitmap, nullptr);
    EXPECT_EQ(Commands().PasteAsNew(), nullptr);
}

TEST_F(ImageClipboard, CopiesCarryTheShownAnnotationsWhereTheyLieOverTheArea)
{
    TAstroDocument* source = Shown(40, 30);
    source->Image->Fill(0.0f);
    auto point = std::make_unique<TAnnotation>();
    point->Kind = akPoint;
    point->Rect.InitCentered(20, 15, 0, 0);
    point->FigureColor = 0xFF0000;
    point->FigureWidth = 3;
    point->TextPos = atpNone;
    source->Annotations->Add(std::move(point));
    // The mask drops the top byte, and rows count from the bottom so that y matches the document's
    // y.
    auto pixel = [this](int32_t x, int32_t y) {
        return Ui.ClipboardBitmap->Pixels32FromBottom(y)[x] & 0xFFFFFF;
    };

    Commands().CopyToClipboard(source);
    ASSERT_NE(Ui.ClipboardBitmap, nullptr);
    EXPECT_EQ(pixel(20, 15), 0xFF0000u);
    EXPECT_EQ(pixel(30, 15), 0u);

    // The area is 20 x 10 pixels, and the point at (20, 15) lands at (20 - 10, 15 - 10) = (10, 5)
    // of the copy.
    source->SelectRect(10, 29, 10, 19);
    Commands().CopyToClipboard(source);
    ASSERT_EQ(Ui.ClipboardBitmap->Width(), 20);
    EXPECT_EQ(pixel(10, 5), 0xFF0000u);
    EXPECT_EQ(pixel(0, 0), 0u);

    // The selection and the point are unchanged, so black at (10, 5) now means that hidden
    // annotations are left out.
    GlobalOptions.AnnotationsVisible = false;
    Commands().CopyToClipboard(source);
    EXPECT_EQ(pixel(10, 5), 0u);
}

TEST_F(ImageClipboard, PasteIntoSelectionCentresTheStoredImage)
{
    TAstroDocument* source = Ramp(40, 40);
    Commands().CopyToClipboard(source);
    TAstroDocument* target = Shown(100, 100);
    // The ramp has no negative values, so the pasted 0 of its first pixel can be told from
    // untouched background.
    target->Image->Fill(-1.0f);
    target->SelectRect(0, 99, 0, 99);
    Commands().PasteIntoSelection(target);
    // Offsets (99 - 0 - 40 + 1) div 2 = 30 in both directions.
    EXPECT_EQ(target->Image->GetPixel(29, 30), -1.0f);
    EXPECT_EQ(target->Image->GetPixel(30, 30), 0.0f);
    // The 40 pixels cover 30 to 69, so this is source pixel (39, 39): 39 + 39000.
    EXPECT_EQ(target->Image->GetPixel(69, 69), 39039.0f);
    EXPECT_EQ(target->Image->GetPixel(70, 69), -1.0f);
    ASSERT_EQ(target->History().Count(), 1);
    EXPECT_EQ(target->History().GetItem(0)->Text, "49,49");
    EXPECT_EQ(target->History().GetItem(0)->Kind, 10);
    EXPECT_TRUE(target->CanUndo());

    // Without a selection: the message, nothing pasted.
    TAstroDocument* plain = Shown(20, 20);
    Commands().PasteIntoSelection(plain);
    ASSERT_EQ(Ui.Boxes.size(), 1u);
    EXPECT_EQ(Ui.Boxes[0].Caption, "Paste");
    EXPECT_EQ(Ui.Boxes[0].Text, "A selection is required for this operation");
    EXPECT_FALSE(plain->CanUndo());
}

TEST_F(ImageClipboard, PasteIntoSelectionTakesAForeignPictureAndRefusesWhileBusy)
{
    TAstroDocument* target = Shown(10, 10);
    target->SelectRect(0, 9, 0, 9);
    ForeignPicture(3, 3, 200);
    {
        // The fake dialog counts as open while this object lives; the closing brace ends the busy
        // state, and the same call then goes through.
        TFakeLiveDialog open(TLiveDialog::Gauss);
        Commands().PasteIntoSelection(target);
        EXPECT_FALSE(target->CanUndo());
    }
    Commands().PasteIntoSelection(target);
    // Offsets (9 - 0 - 3 + 1) div 2 = 3.
    EXPECT_EQ(target->Image->GetPixel(3, 3), 200.0f);
    EXPECT_EQ(target->Image->GetPixel(5, 5), 200.0f);
    EXPECT_EQ(target->Image->GetPixel(2, 3), 0.0f);
    EXPECT_EQ(target->Image->GetPixel(6, 5), 0.0f);
}

} // namespace
} // namespace ov::test
