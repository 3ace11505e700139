/*
 * Applies arithmetic to whole images by running the plane method of the same name on each plane.
 * One-image operations go through ForEachPlane and two-image ones through ForEachPlanePair, while
 * those with separate values per plane address the planes directly. Apart from Fill, the
 * operations leave the image's Minimum, Maximum and Background as they were, so a caller that
 * needs these has to refresh them.
 */
#include "base/image/ForEachPlane.h"
#include "base/image/TAImage.h"

namespace ov {

void TAImage::Fill(float v)
{
    ForEachPlane(*this, [v](TBWImage& p) { p.Fill(v); });
    // After a fill the statistics are known without a scan: every pixel has the value v.
    Minimum = v;
    Maximum = v;
    Background = v;
}

void TAImage::AddConstant(double v)
{
    ForEachPlane(*this, [v](TBWImage& p) { p.AddConstant(v); });
}

// The constants go to main, red and blue in this order, so a is the green one. A mono image uses
// only a.
void TAImage::AddConstantRGB(double a, double b, double c)
{
    Main->AddConstant(a);
    if (IsColor()) {
        Red->AddConstant(b);
        Blue->AddConstant(c);
    }
}

void TAImage::AddConstantWrap16(double v)
{
    ForEachPlane(*this, [v](TBWImage& p) { p.AddConstantWrap16(v); });
}

void TAImage::MultiplyConstant(double k)
{
    ForEachPlane(*this, [k](TBWImage& p) { p.MultiplyConstant(k); });
}

void TAImage::MultiplyAdd(double a, double b)
{
    ForEachPlane(*this, [a, b](TBWImage& p) { p.MultiplyAdd(a, b); });
}

void TAImage::ScaleOffset(double a, double b, double c)
{
    ForEachPlane(*this, [a, b, c](TBWImage& p) { p.ScaleOffset(a, b, c); });
}

void TAImage::LogScale(double k)
{
    ForEachPlane(*this, [k](TBWImage& p) { p.LogScale(k); });
}

void TAImage::ClampValues(float lo, float hi)
{
    ForEachPlane(*this, [lo, hi](TBWImage& p) { p.ClampValues(lo, hi); });
}

// Each plane is compared on its own: a colour pixel can have one channel replaced and keep the
// other two. The same holds for ReplaceBelow and ClampValues.
void TAImage::ReplaceAbove(float t, float v)
{
    ForEachPlane(*this, [t, v](TBWImage& p) { p.ReplaceAbove(t, v); });
}

void TAImage::ReplaceBelow(float t, float v)
{
    ForEachPlane(*this, [t, v](TBWImage& p) { p.ReplaceBelow(t, v); });
}

// No common maximum is passed, so each plane is inverted independently of the others.
void TAImage::InvertFromMax()
{
    ForEachPlane(*this, [](TBWImage& p) { p.InvertFromMax(); });
}

void TAImage::InterpolateRow(int32_t y)
{
    ForEachPlane(*this, [y](TBWImage& p) { p.InterpolateRow(y); });
}

void TAImage::InterpolateColumn(int32_t x)
{
    ForEachPlane(*this, [x](TBWImage& p) { p.InterpolateColumn(x); });
}

void TAImage::SwapRowPairs()
{
    ForEachPlane(*this, [](TBWImage& p) { p.SwapRowPairs(); });
}

void TAImage::RoundValues()
{
    // Float images keep their fractions; rounding is for integer data.
    if (FloatData) return;
    ForEachPlane(*this, [](TBWImage& p) { p.RoundValues(); });
}

uint32_t TAImage::ContentSignature() const
{
    uint32_t signature = Main->ContentSignature();
    // XOR makes the order of the planes irrelevant, and a mono image has simply the signature of
    // its main plane.
    if (IsColor()) signature ^= Red->ContentSignature() ^ Blue->ContentSignature();
    return signature;
}

// The colour state of this image decides which planes are processed, here and in the two-image
// operations below: a mono image takes only the main plane of a colour q.
void TAImage::MixImage(const TAImage& q, double a, double b)
{
    ForEachPlanePair(*this, q, [a, b](TBWImage& p, const TBWImage& o) { p.MixImage(o, a, b); });
}

void TAImage::AddImage(const TAImage& q)
{
    ForEachPlanePair(*this, q, [](TBWImage& p, const TBWImage& o) { p.AddImage(o); });
}

void TAImage::SubtractImage(const TAImage& q)
{
    ForEachPlanePair(*this, q, [](TBWImage& p, const TBWImage& o) { p.SubtractImage(o); });
}

void TAImage::SubtractClipZero(const TAImage& q)
{
    ForEachPlanePair(*this, q, [](TBWImage& p, const TBWImage& o) { p.SubtractClipZero(o); });
}

void TAImage::AbsDifference(const TAImage& q)
{
    ForEachPlanePair(*this, q, [](TBWImage& p, const TBWImage& o) { p.AbsDifference(o); });
}

void TAImage::MaxImage(const TAImage& q)
{
    ForEachPlanePair(*this, q, [](TBWImage& p, const TBWImage& o) { p.MaxImage(o); });
}

void TAImage::MinImage(const TAImage& q)
{
    ForEachPlanePair(*this, q, [](TBWImage& p, const TBWImage& o) { p.MinImage(o); });
}

// Written out per plane because each one has its own norm, which ForEachPlanePair has no way to
// pass. A mono flat serves all three planes; a mono image uses only normMain.
void TAImage::DivideImage(TAImage& flat, double normMain, double normRed, double normBlue)
{
    Main->DivideImage(*flat.Main, normMain);
    if (IsColor()) {
        Red->DivideImage(flat.RedPlane(), normRed);
        Blue->DivideImage(flat.BluePlane(), normBlue);
    }
}

// Follows the same scheme as DivideImage, with one norm per plane.
void TAImage::MultiplyImage(TAImage& q, double normMain, double normRed, double normBlue)
{
    Main->MultiplyImage(*q.Main, normMain);
    if (IsColor()) {
        Red->MultiplyImage(q.RedPlane(), normRed);
        Blue->MultiplyImage(q.BluePlane(), normBlue);
    }
}

} // namespace ov
