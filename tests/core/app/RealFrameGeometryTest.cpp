// A real frame under a published sky solution through the geometry commands:
// the pixels are those of the image routines called directly, a marked pixel
// keeps its place on the sky as wcslib reads the result's solution, and one
// undo brings the frame back bit for bit.

#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "base/fits/TFitsStrings.h"
#include "base/image/TAImage.h"
#include "core/app/CommandTestSupport.h"
#include "core/base/wcs/WcsTestHeaders.h"
#include "core/base/wcs/WcsTestSolutions.h"
#include "core/base/wcs/WcslibSolution.h"
#include "core/support/InstalledForm.h"
#include "dialogs/IFormResample.h"
#include "imaging/Binning.h"

#include <gtest/gtest.h>

#ifdef ORVETICA_TEST_WCSLIB

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov::test {

namespace real_frame_geometry {

// A 100 x 100 frame from a published test file.
constexpr const char* kFrame = "fits/fixed-1890.fits";
// The marked source pixel.
constexpr double kMarkX = 30.0;
constexpr double kMarkY = 40.0;

// Answers the resize dialog with OK and half the frame's size, without a window. GetDuplicate is
// false, and the test looks for the result in the same document.
class TFakeHalfResample : public IFormResample
{
public:
    TResizeParams Params{.Width = 50, .Height = 50, .Interpolation = 1};
    void SetImageSize(int32_t, int32_t, int32_t) override {}
    void SetParameterMode() override {}
    vcl::TModalResult ShowModal() override { return vcl::mrOk; }
    const TResizeParams& Parameters() const override { return Params; }
    bool GetDuplicate() const override { return false; }
    std::array<double, 6> GetParameters() override { return GetResizeParameters(Params); }
    void SetParameters(const std::array<double, 6>&) override {}
};

// Pairs a command on a document with the image routines that must give the same pixels, and holds
// the size and the marked position to expect afterwards.
struct TFrameCase
{
    std::string Name;
    std::function<void(TAstroDocument&)> Command;
    // The image routine the command must match, into Result from Source.
    std::function<void(TAImage& result, const TAImage& source)> Direct;
    int32_t Width = 0;
    int32_t Height = 0;
    // Where the marked source pixel lands.
    double MarkX = 0;
    double MarkY = 0;
};

// Writes the image's solution to header cards and lets wcslib read them, so the check covers the
// cards as written and does not rely on the program's own conversion to the sky.
std::unique_ptr<TWcslibSolution> PeerOf(const TAImage& image)
{
    TFitsStrings h = HeaderWith({});
    image.Wcs.WriteToHeader(h);
    return std::make_unique<TWcslibSolution>(CardStream(h));
}

// Compares the sizes first, so the loops stay inside both images. The pixels of Main must be equal
// exactly, with no tolerance.
bool SamePixels(const TAImage& a, const TAImage& b)
{
    if (!a.HasSize(b.Width(), b.Height())) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (a.Main->GetPixel(x, y) != b.Main->GetPixel(x, y)) return false;
    return true;
}

class RealFrameGeometry : public CommandTest
{
protected:
    // The frame in a window with the solution's cards added to its header.
    TAstroDocument* OpenFrame()
    {
        TAstroDocument* document =
            OVMasterImage->OpenFile(std::string(ORVETICA_TEST_DATA) + "/" + kFrame, 0, false);
        EXPECT_NE(document, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so null goes back and the
        // caller asserts on it.
        if (document == nullptr) return nullptr;
        TAImage& image = *document->Image;
        for (const std::string& card : FixtureCards("1904-66_TAN.hdr")) {
            // A FITS card holds its keyword in the first eight columns, padded with blanks, hence
            // the tests by prefix; NAXIS also covers NAXIS1 and NAXIS2.
            const std::string key = card.substr(0, 8);
            // These cards describe the data layout of the file they come from, or end its header.
            // Copied over, they would contradict the frame's own size and pixel type.
            if (key.starts_with("SIMPLE") || key.starts_with("BITPIX") || key.starts_with("NAXIS") ||
                key.starts_with("END"))
                continue;
            image.Header.PutCard(card);
        }
        // Has to follow the loop, since the solution is read from the cards just added.
        image.ReadAstrometry();
        EXPECT_TRUE(image.HasWcs);
        return document;
    }
};

} // namespace real_frame_geometry

using namespace real_frame_geometry;

TEST_F(RealFrameGeometry, CommandsMatchTheRoutinesKeepTheSkyAndUndoWhole)
{
    // Lives for the whole test, because the resize case at the end of the table asks for the
    // dialog.
    TInstalledFakeForm<IFormResample, TFakeHalfResample> resample;
    const std::vector<TFrameCase> cases = {
        {"rotate 180", [](TAstroDocument& d) { OVMasterImage->Rotate180(&d); },
         [](TAImage& r, const TAImage& s) {
             // Two flips make the half turn, so the mark at (30, 40) lands on (69, 59).
             s.CopyTo(r);
             r.FlipHorizontal(true, true);
             r.FlipVertical(true, true);
         },
         100, 100, 99 - kMarkX, 99 - kMarkY},
        {"rotate 90 left", [](TAstroDocument&) { OVMasterImage->Rotate90(true, false); },
         [](TAImage& r, const TAImage& s) {
             // The target takes the source's height as its width. A source row turns into a
             // column, and (30, 40) lands on (59, 30).
             r.Resize(s.Height(), s.Width(), s.IsColor());
             r.Rotate90Into(s, true, true);
         },
         100, 100, 99 - kMarkY, kMarkX},
        {"bin 2", [](TAstroDocument& d) { OVMasterImage->Bin(2, &d, false, true); },
         [](TAImage& r, const TAImage& s) {
             // Source pixels 30 and 31 fall into bin 15, whose centre lies at 30.5, so source 30
             // is 14.75 in the result and 40 is 19.75.
             int32_t w = 0;
             int32_t h = 0;
             BinnedSize(s, 2, w, h);
             r.Resize(w, h, s.IsColor());
             r.BinInto(s, 2, true);
         },
         50, 50, (kMarkX - 0.5) / 2, (kMarkY - 0.5) / 2},
        {"crop", [](TAstroDocument& d) { OVMasterImage->CropToRect(10, 20, 69, 59, &d, false); },
         [](TAImage& r, const TAImage& s) {
             // The rectangle includes both its corners: 69 - 10 + 1 = 60 columns and 59 - 20 + 1 =
             // 40 rows. The mark moves to (20, 20).
             r.Resize(60, 40, s.IsColor());
             s.CopyRegionTo(r, 10, 20, true);
         },
         60, 40, kMarkX - 10, kMarkY - 20},
        {"resize", [](TAstroDocument& d) { OVMasterImage->Resample(&d); },
         [](TAImage& r, const TAImage& s) {
             // At half size the edge-to-edge grid gives the same place as binning by 2: (30 + 0.5)
             // / 2 - 0.5 = 14.75.
             r.Resize(50, 50, s.IsColor());
             r.ResizeInto(s, 0, 2, false, 0);
         },
         // The solution follows the pixel grid edge to edge.
         50, 50, (kMarkX + 0.5) / 2 - 0.5, (kMarkY + 0.5) / 2 - 0.5},
    };
    for (const TFrameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Opened anew for each case, so the single undo level expected below belongs to this
        // command alone.
        TAstroDocument* document = OpenFrame();
        ASSERT_NE(document, nullptr);
        document->SetOutsideValue();
        TAImage original;
        // Taken before the command runs, because it serves three times: as the source of the
        // direct routine, as the reference for the sky position and as the state that undo must
        // restore.
        document->Image->CopyTo(original);
        TAImage direct;
        c.Direct(direct, original);

        c.Command(*document);
        const TAImage& result = *document->Image;
        ASSERT_EQ(result.Width(), c.Width);
        ASSERT_EQ(result.Height(), c.Height);
        EXPECT_TRUE(SamePixels(result, direct));
        EXPECT_EQ(document->UndoLevelCount(), 1);

        double ra0 = 0, dec0 = 0, ra1 = 0, dec1 = 0;
        PeerOf(original)->PixelToSky(kMarkX, kMarkY, ra0, dec0);
        const auto after = PeerOf(result);
        ASSERT_TRUE(after->Valid());
        // The limit below of 1e-5 degrees is about 0.00015 of a source pixel, so even a small slip
        // in the expected position fails.
        after->PixelToSky(c.MarkX, c.MarkY, ra1, dec1);
        // Well within a thousandth of a source pixel (0.0667°).
        EXPECT_LT(SkyDistanceDeg(ra0, dec0, ra1, dec1), 1e-5);

        OVMasterImage->Undo(document);
        EXPECT_TRUE(SamePixels(*document->Image, original));
        document->Close();
    }
}

} // namespace ov::test

#endif
