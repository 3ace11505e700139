// The image functions that change the pixels of the target image: pixel
// arithmetic, operations with a second image, the filter manager's
// operations and the few the image model runs directly. Each row names its
// operation code; the routines are the same for every code of a kind.
#include "script/ImageFamilies.h"

#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"
#include "imaging/RegionFills.h"
#include "script/GenericSupport.h"
#include "script/TFImage.h"
#include "vcl/Rounding.h"

#include <string>

namespace ov {

namespace {

// Used by image.coregister when the script gives no star count; a count the script does pass, even
// a small one, replaces it.
constexpr int32_t kDefaultCoregisterStars = 40;

// Pixel arithmetic with at most two numbers.
template <int32_t Code> void FnImageOperation2(TFuncParams& p)
{
    // The code is a template argument because a table row holds a plain function that takes only
    // the parameters, so each code needs its own instance. The routine neither looks up the image
    // nor sets a result itself; both are left to ImageOperation2.
    p.ImageOperation2(Code);
}

// An operation of the filter manager, its parameters the arguments.
template <int32_t Code> void FnImageFilterArgs(TFuncParams& p)
{
    // Rows of different length share this routine: image.resize comes with two, three, five or six
    // numbers, image.deinterlace with none. Only the code is handed on, so ImageFilterArgs has to
    // take the argument count from the parameters.
    p.ImageFilterArgs(Code);
}

// An operation with the open image the argument names.
template <int32_t Code> void FnImageDual(TFuncParams& p)
{
    // The rows of this kind all take one text. Which image is the left operand of a subtraction or
    // division is not settled here but in DualImageOperation, by the code.
    p.DualImageOperation(Code);
}

template <bool Horizontal> void FnImageFlip(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    // Without a target image the routine leaves before setting a result. The routines below open
    // with the same test, which has to stay ahead of the first use of the pointer.
    if (document == nullptr) return;
    TFImage::Flip(*document, Horizontal);
    SetBool(p, true);
}

// Runs one formula on the target image, with an optional second text. The script receives
// Formula's own answer, where flip and mix report true for every call that returns.
void FnImageFormula(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // The text is kept in a local because Formula receives its address, so it must outlive the
    // call. Argument 1 is read only when it was passed.
    const std::string other = p.ArgCount > 1 ? p.TextUtf8(1) : std::string();
    // A null pointer tells Formula that the second text was left out. With one argument it gets
    // null, with two the address of the local.
    SetBool(p, TFImage::Formula(*document, p.TextUtf8(0), p.ArgCount > 1 ? &other : nullptr));
}

// The signature "snn" stands for one text and two numbers, so arguments 0 to 2 are read without a
// look at ArgCount. Loosening the signature would need such tests here, as in FnImageCoregister.
void FnImageMix(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    TFImage::Mix(*document, p.TextUtf8(0), p.Number(1), p.Number(2));
    // Nothing is taken from Mix, so true means only that the call came back.
    SetBool(p, true);
}

// Aligns the target image, with an optional text argument, and hands Align's answer to the script.
void FnImageAlign(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // A missing argument becomes an empty text, so Align cannot tell it from an empty text the
    // script passed; Formula above can make that distinction through its pointer.
    SetBool(p, TFImage::Align(*document, p.ArgCount > 0 ? p.TextUtf8(0) : std::string()));
}

// Fills in what the script left out before calling Coregister. The signature allows no argument,
// one text, or a text with two numbers, so the star count and the flag come together or not at
// all.
void FnImageCoregister(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    // Script numbers are floating point while Coregister takes a whole count, hence the rounding.
    // With one argument or none the count is 40.
    const int32_t stars = p.ArgCount > 1 ? RoundClamped(p.Number(1)) : kDefaultCoregisterStars;
    // A number serves as a yes or no: 1 gives true, while 0 and exactly 0.5 give false. Leaving it
    // out also gives false.
    const bool flag = p.ArgCount > 2 && p.Number(2) > 0.5;
    SetBool(p, TFImage::Coregister(*document, p.ArgCount > 0 ? p.TextUtf8(0) : std::string(), stars, flag));
}

// Works on the pixel image inside the document, where the routines above hand the whole document
// to TFImage. It is therefore the one routine here that reaches through Image.
void FnImageScramble(TFuncParams& p)
{
    TAstroDocument* document = p.RequireImage();
    if (document == nullptr) return;
    SwapTestTiles(*document->Image, RoundClamped(p.Number(0)));
    // The script gets no value back, unlike flip, mix and the others here that answer true or
    // false.
    SetNone(p);
}

// Each row ties a script name to its routine, the accepted arguments, an optional check to run
// first and a category. In a signature "n" is a number, "s" a text, and "|" separates
// alternatives, so "n|nn" takes one or two numbers and a leading "|" also allows none. The check
// is null throughout because the routines of this file look for the image themselves. Code 74
// appears twice: image.binning2x2 and image.binning differ only in their argument count. A changed
// code still compiles but runs another operation.
const TBuiltinRow kImageProcessingRows[] = {
    // Pixel arithmetic.
    {"image.addconstant", FnImageOperation2<0>, "n", nullptr, bcImage},
    {"image.addpedestal", FnImageOperation2<1>, "n", nullptr, bcImage},
    {"image.mulconstant", FnImageOperation2<2>, "n", nullptr, bcImage},
    {"image.divconstant", FnImageOperation2<3>, "n", nullptr, bcImage},
    {"image.linearscaling", FnImageOperation2<4>, "n", nullptr, bcImage},
    {"image.logarithmicscaling", FnImageOperation2<5>, "n", nullptr, bcImage},
    {"image.hotpixels", FnImageOperation2<10>, "n", nullptr, bcImage},
    {"image.hotpixelsgroup", FnImageOperation2<11>, "n", nullptr, bcImage},
    {"image.hotpixelsbayer", FnImageOperation2<12>, "n", nullptr, bcImage},
    {"image.redchannel", FnImageOperation2<15>, "", nullptr, bcImage},
    {"image.greenchannel", FnImageOperation2<16>, "", nullptr, bcImage},
    {"image.bluechannel", FnImageOperation2<17>, "", nullptr, bcImage},
    // Only the count of their arguments is checked.
    {"image.clampmin", FnImageOperation2<49>, "|x|xx", nullptr, bcImage},
    {"image.clampmax", FnImageOperation2<50>, "|x|xx", nullptr, bcImage},
    // With a second open image.
    {"image.add", FnImageDual<61>, "s", nullptr, bcImage},
    {"image.subtract", FnImageDual<62>, "s", nullptr, bcImage},
    {"image.multiply", FnImageDual<63>, "s", nullptr, bcImage},
    {"image.divide", FnImageDual<64>, "s", nullptr, bcImage},
    {"image.min", FnImageDual<65>, "s", nullptr, bcImage},
    {"image.max", FnImageDual<66>, "s", nullptr, bcImage},
    {"image.distance", FnImageDual<67>, "s", nullptr, bcImage},
    {"image.normalizationadd", FnImageDual<70>, "s", nullptr, bcImage},
    {"image.normalizationmultiply", FnImageDual<87>, "s", nullptr, bcImage},
    {"image.normalizationscale", FnImageDual<88>, "s", nullptr, bcImage},
    {"image.defectmap", FnImageDual<71>, "s", nullptr, bcImage},
    {"image.scaleddarkframe", FnImageDual<72>, "s", nullptr, bcImage},
    // The filter manager.
    {"image.unsharpmask", FnImageFilterArgs<54>, "nnn", nullptr, bcImage},
    {"image.gauss", FnImageFilterArgs<18>, "nn", nullptr, bcImage},
    {"image.attenuateonecolor", FnImageFilterArgs<77>, "nnnnn", nullptr, bcImage},
    {"image.averagecircle", FnImageFilterArgs<29>, "n", nullptr, bcImage},
    {"image.averagesquare", FnImageFilterArgs<28>, "n", nullptr, bcImage},
    {"image.mediancircle", FnImageFilterArgs<20>, "n", nullptr, bcImage},
    {"image.mediansquare", FnImageFilterArgs<19>, "n", nullptr, bcImage},
    {"image.dilation", FnImageFilterArgs<21>, "n|nn", nullptr, bcImage},
    {"image.erosion", FnImageFilterArgs<22>, "n|nn", nullptr, bcImage},
    {"image.binningxaverage", FnImageFilterArgs<43>, "nn", nullptr, bcImage},
    {"image.binningyaverage", FnImageFilterArgs<44>, "nn", nullptr, bcImage},
    {"image.binningxmedian", FnImageFilterArgs<45>, "nn", nullptr, bcImage},
    {"image.binningymedian", FnImageFilterArgs<46>, "nn", nullptr, bcImage},
    {"image.ddp", FnImageFilterArgs<52>, "nnnnnnn", nullptr, bcImage},
    {"image.binning2x2", FnImageFilterArgs<74>, "", nullptr, bcImage},
    {"image.binning", FnImageFilterArgs<74>, "n", nullptr, bcImage},
    {"image.demosaicrgb", FnImageFilterArgs<86>, "nnnnnn|nnnnnnn", nullptr, bcImage},
    {"image.crop", FnImageFilterArgs<75>, "nnnn", nullptr, bcImage},
    {"image.resize", FnImageFilterArgs<73>, "nn|nnn|nnnnn|nnnnnn", nullptr, bcImage},
    {"image.rotate", FnImageFilterArgs<81>, "n", nullptr, bcImage},
    {"image.deblooming", FnImageFilterArgs<14>, "n", nullptr, bcImage},
    {"image.deinterlace", FnImageFilterArgs<13>, "", nullptr, bcImage},
    {"image.denoise", FnImageFilterArgs<53>, "nnn", nullptr, bcImage},
    {"image.localhistogramequalization", FnImageFilterArgs<107>, "nnnn", nullptr, bcImage},
    {"image.fill", FnImageFilterArgs<59>, "n|nnnnnnnn", nullptr, bcImage},
    {"image.fliprows", FnImageFilterArgs<33>, "", nullptr, bcImage},
    {"image.formatinteger", FnImageFilterArgs<83>, "", nullptr, bcImage},
    {"image.formatfloat", FnImageFilterArgs<82>, "", nullptr, bcImage},
    {"image.formatgrayscale", FnImageFilterArgs<85>, "", nullptr, bcImage},
    {"image.formatcolor", FnImageFilterArgs<84>, "", nullptr, bcImage},
    {"image.sobel", FnImageFilterArgs<34>, "|n", nullptr, bcImage},
    {"image.prewitt", FnImageFilterArgs<35>, "|n", nullptr, bcImage},
    {"image.freeman", FnImageFilterArgs<36>, "|n", nullptr, bcImage},
    {"image.kirsch", FnImageFilterArgs<37>, "|n", nullptr, bcImage},
    {"image.correctdistortions", FnImageFilterArgs<105>, "", nullptr, bcImage},
    {"image.gradient", FnImageFilterArgs<48>, "nnnn", nullptr, bcImage},
    {"image.highpass", FnImageFilterArgs<24>, "nnn", nullptr, bcImage},
    {"image.lowpass", FnImageFilterArgs<25>, "nnn", nullptr, bcImage},
    {"image.isophotes", FnImageFilterArgs<57>, "nnnn", nullptr, bcImage},
    {"image.multiscaledenoise", FnImageFilterArgs<80>, "nnnn", nullptr, bcImage},
    {"image.multiscalehighpass", FnImageFilterArgs<78>, "nnnn", nullptr, bcImage},
    {"image.multiscalelowpass", FnImageFilterArgs<79>, "nnnn", nullptr, bcImage},
    {"image.reducecolorfringes", FnImageFilterArgs<23>, "n", nullptr, bcImage},
    {"image.removegradientsubtract", FnImageFilterArgs<39>, "n", nullptr, bcImage},
    {"image.removegradientdivide", FnImageFilterArgs<38>, "n", nullptr, bcImage},
    {"image.removegradientlinear", FnImageFilterArgs<41>, "", nullptr, bcImage},
    {"image.removegradientvignetting", FnImageFilterArgs<40>, "", nullptr, bcImage},
    {"image.shift", FnImageFilterArgs<47>, "nn", nullptr, bcImage},
    {"image.destripex", FnImageFilterArgs<90>, "|nn", nullptr, bcImage},
    {"image.destripey", FnImageFilterArgs<91>, "|nn", nullptr, bcImage},
    {"image.rotatearoundpoint", FnImageFilterArgs<56>, "nnn", nullptr, bcImage},
    {"image.visualization", FnImageFilterArgs<26>, "nn", nullptr, bcImage},
    {"image.visualizationpercentage", FnImageFilterArgs<27>, "nn", nullptr, bcImage},
    {"image.visualizationsigma", FnImageFilterArgs<55>, "nn", nullptr, bcImage},
    {"image.whitebalance", FnImageFilterArgs<51>, "nnnnnnnn", nullptr, bcImage},
    {"image.saturation", FnImageFilterArgs<92>, "nnn", nullptr, bcImage},
    {"image.hueandsaturation", FnImageFilterArgs<93>, "nn", nullptr, bcImage},
    {"image.histogramstretch", FnImageFilterArgs<102>, "n|nnnnn", nullptr, bcImage},
    // The image model directly.
    {"image.fliph", FnImageFlip<true>, "", nullptr, bcImage},
    {"image.flipv", FnImageFlip<false>, "", nullptr, bcImage},
    {"image.formula", FnImageFormula, "s|ss", nullptr, bcImage},
    {"image.mix", FnImageMix, "snn", nullptr, bcImage},
    {"image.align", FnImageAlign, "|s", nullptr, bcImage},
    {"image.coregister", FnImageCoregister, "|s|snn", nullptr, bcImage},
    {"image.scramble", FnImageScramble, "n", nullptr, bcImage},
};

} // namespace

// Stands outside the unnamed namespace so that other files can reach it, while the rows and
// routines stay private. A const object at namespace scope is local to its file unless declared
// extern beforehand, so the include that declares it matters.
const TBuiltinFamily kImageProcessingFunctions{"image processing", bsFamily, kImageProcessingRows};

} // namespace ov
