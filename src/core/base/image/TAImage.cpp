/*
 * Constructs an image in its starting state and answers size, format and grey-value queries over
 * its planes. The constructor creates Main first, because the mask takes its size from that plane
 * and SetLevels builds the display tables from it. Colour work tests IsColor before touching Red
 * and Blue, or goes through RedPlane and BluePlane, which fall back to Main.
 */
#include "base/image/TAImage.h"

#include "base/NumberTexts.h"
#include "platform/Processor.h"
#include "vcl/Rounding.h"

#include <atomic>

namespace ov {

namespace {

constexpr int32_t kFirstSerial = 101;
// Sides must exceed this for an image to be worth splitting over threads.
constexpr int32_t kThreadMinSide = 20;

} // namespace

int32_t TAImage::NextSerial()
{
    // Images are also created on the read-ahead thread of preprocessing.
    static std::atomic<int32_t> counter{kFirstSerial};
    // Relaxed order is enough because only distinct numbers matter; fetch_add returns the old
    // value, so the first image gets 101.
    return counter.fetch_add(1, std::memory_order_relaxed);
}

TAImage::TAImage() : Serial(NextSerial())
{
    ForceDotDecimal();
    BackupRectangle.Clear();
    Main = std::make_unique<TBWImage>();
    Main->Mask = &Mask;
    Mask.SetSize(Main->Width, Main->Height);
    Mask.SetSerial(Serial);
    Wcs.InitDefault(384, 288);
    SetLevels(0.0f, 255.0f, TAVisu::kCurveLinear);
}

TAImage::~TAImage() = default;

bool TAImage::SameSize(const TAImage& other, bool checkColor) const
{
    return Width() == other.Width() && Height() == other.Height() &&
           (!checkColor || IsColor() == other.IsColor());
}

bool TAImage::SameContent(const TAImage& other) const
{
    // SameSize also compares the colour state, so once it passes, testing this image alone shows
    // that both have Red and Blue.
    if (!SameSize(other, true) || !Main->SameContent(*other.Main)) return false;
    return !IsColor() || (Red->SameContent(*other.Red) && Blue->SameContent(*other.Blue));
}

bool TAImage::SameFormat(const TAImage* other) const
{
    if (other == nullptr) return false;
    if (IsColor() != other->IsColor() || FloatData != other->FloatData || HasWcs != other->HasWcs ||
        HasPhotometry != other->HasPhotometry)
        return false;
    return !HasWcs || Wcs.HasSip == other->Wcs.HasSip;
}

void TAImage::SetOutOfRangeValue(float v)
{
    Main->OutValue = v;
    if (IsColor()) {
        Red->OutValue = v;
        Blue->OutValue = v;
    }
}

void TAImage::SetEdgeExtension(bool on)
{
    Main->EdgeExtend = on;
    // On a mono image these two lines set Main's flag again, so no colour test is needed.
    RedPlane().EdgeExtend = on;
    BluePlane().EdgeExtend = on;
}

void TAImage::CopyMaskTo(TAImage& other) const
{
    // An unallocated mask returns early and leaves the other image's mask as it was.
    if (&other == this || !Mask.IsAllocated()) return;
    Mask.CopyDataTo(other.Mask);
}

bool TAImage::IsColorForThreads() const
{
    // The pixel limit is inclusive: 800 x 800 gives exactly 640000 and qualifies.
    return IsColor() && Width() > kThreadMinSide && Height() > kThreadMinSide &&
           PixelCount() >= kColorThreadPixels;
}

bool TAImage::IsLargeColor() const
{
    return IsColor() && Width() > kThreadMinSide && Height() > kThreadMinSide &&
           PixelCount() >= kLargeColorPixels;
}

bool TAImage::UseColorThreads() const
{
    return platform::GetPermitMT() && IsColorForThreads();
}

// Requires a colour image and an index inside the planes; neither is checked here.
float TAImage::GrayAt(int64_t i) const
{
    return static_cast<float>(GrayOf(Main->Data[i], Red->Data[i], Blue->Data[i]));
}

float TAImage::GetPixelGray(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return Main->OutValue;
    const int64_t i = x + static_cast<int64_t>(y) * Width();
    return IsColor() ? GrayAt(i) : Main->Data[i];
}

float TAImage::GetPixelGrayMirrored(int32_t x, int32_t y) const
{
    if (!IsColor()) return Main->GetPixelMirrored(x, y);
    return static_cast<float>(
        GrayOf(Main->GetPixelMirrored(x, y), Red->GetPixelMirrored(x, y), Blue->GetPixelMirrored(x, y)));
}

void TAImage::SetLevels(float black, float white, int32_t curve)
{
    // Black gives way, not white: levels 300 and 200 become 200 and 200.
    if (black > white) black = white;
    if (!FloatData) {
        RoundSingleInPlace(black);
        RoundSingleInPlace(white);
    }
    Visu.BuildLut(*Main, black, white, curve);
}

void TAImage::SetHeaderFormat32()
{
    Header.SetImageFormat(Width(), Height(), 32, IsColor());
}

} // namespace ov
