/*
 * Builds one colour image from up to three grey channel images and holds the settings that
 * composite is made from. SetChannel or AssignChannels fills the document slots, AutoAlign or
 * ManualStep changes RedMatrix and BlueMatrix, and ComposeInto uses them all. ComposeInto also
 * writes computed balance values back into Multipliers and Biases, so GetSettingsText and
 * StoreUserValues look at the algorithm number before treating those as the user's. The matrices
 * count only while Align is not None, since ComposeInto otherwise resets them.
 */
#include "dialogs/TrichromyModel.h"

#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/options/TOVOptions.h"
#include "documents/IOVMasterImages.h"
#include "documents/uAstroDoc.h"
#include "imaging/WhiteBalance.h"
#include "ui/CommandSlot.h"
#include "vcl/Format.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <charconv>

namespace ov {

void StepAlignMatrix(TAlignMatrix& matrix, TAlignStep step, int32_t tag, double s, int32_t referenceSide,
                     int32_t width, int32_t height)
{
    // A one-pixel reference would make the step infinite: at least 1.
    const double half = std::max(1, std::min(referenceSide, 5000) / 2);
    // Dividing by half the side makes a turn or zoom grow finer with image size: a side of 3000
    // gives half = 1500, so s = 1 turns by 1/1500. Beyond 5000 half stays at 2500.
    switch (step) {
    case TAlignStep::Shift:
        // Red and blue buttons share these cases: tag 6 gives 6 % 4 = 2, the same upward move as
        // tag 2.
        switch (tag % 4) {
        case 0:
            matrix.AddTranslation(-s, 0.0);
            break;
        case 1:
            matrix.AddTranslation(s, 0.0);
            break;
        case 2:
            matrix.AddTranslation(0.0, s);
            break;
        default:
            matrix.AddTranslation(0.0, -s);
            break;
        }
        break;
    case TAlignStep::Rotate:
        matrix.RotateAboutCenter(s / half, width, height);
        break;
    case TAlignStep::Zoom:
        matrix.ZoomAboutCenter(1.1 * s / half, width, height);
        break;
    }
}

void ChannelDisplayLevels(const TAImage& channel, float& black, float& white)
{
    const TValueRange quartiles = SamplePercentileRange(*channel.Main, 0.25, 0.5);
    const TValueRange tails = SamplePercentileRange(*channel.Main, 0.001, 0.996);
    // With q25 = 100 and q50 = 120 this gives 100 - 1.5 * 20 = 70; if the low tail is 80, black
    // becomes 80, so a few very dark pixels cannot pull it lower.
    const float low = quartiles.Lo - 1.5f * (quartiles.Hi - quartiles.Lo);
    black = std::max(low, tails.Lo);
    white = tails.Hi;
}

TAstroDocument* TTrichromyModel::ReferenceDocument() const
{
    if (TAstroDocument* g = Green.Get()) return g;
    if (TAstroDocument* r = Red.Get()) return r;
    return Blue.Get();
}

bool TTrichromyModel::HasAllChannels() const
{
    return Red.Get() != nullptr && Green.Get() != nullptr && Blue.Get() != nullptr;
}

void TTrichromyModel::SetChannel(int32_t tag, TAstroDocument* document)
{
    if (tag == 1)
        Red.Bind(document);
    else if (tag == 2)
        Green.Bind(document);
    else if (tag == 3)
        Blue.Bind(document);
}

void TTrichromyModel::ClearChannels()
{
    Red.Bind(nullptr);
    Green.Bind(nullptr);
    Blue.Bind(nullptr);
}

void TTrichromyModel::AssignChannels(TAstroDocument* active)
{
    // A single filled slot is enough to stop the search, so a choice already made is never
    // overwritten.
    if (Red.Get() != nullptr || Green.Get() != nullptr || Blue.Get() != nullptr) return;
    IOVMasterImages& images = *CommandSlot<IOVMasterImages>();
    TAstroDocument *r = nullptr, *g = nullptr, *b = nullptr;
    if (active != nullptr && !active->Image->IsColor() && images.FindRGBSet(active, r, g, b)) {
        Red.Bind(r);
        Green.Bind(g);
        Blue.Bind(b);
        return;
    }
    Red.Bind(images.FindByChannelLetter('R'));
    Green.Bind(images.FindByChannelLetter('G'));
    Blue.Bind(images.FindByChannelLetter('B'));
    // One image cannot fill two channels.
    if (Green.Get() != nullptr && Green.Get() == Red.Get()) Green.Bind(nullptr);
    // The order of the checks decides who keeps a shared image. If all three letters found the
    // same one, green is cleared first, blue then differs from the empty green and stays, and red
    // is cleared against blue.
    if (Blue.Get() != nullptr && Blue.Get() == Green.Get()) Blue.Bind(nullptr);
    if (Red.Get() != nullptr && Red.Get() == Blue.Get()) Red.Bind(nullptr);
}

void TTrichromyModel::SetAlign(TChannelAlign align)
{
    Align = align;
    // Manual and Automatic keep the matrices, so manual steps can continue from an automatic
    // result.
    if (align != TChannelAlign::None) return;
    RedMatrix.SetIdentity();
    BlueMatrix.SetIdentity();
}

bool TTrichromyModel::AutoAlign()
{
    Align = TChannelAlign::Automatic;
    if (!HasAllChannels()) return false;
    // Each found as the move from green onto the channel, then inverted.
    TAImage& green = *Green.Get()->Image;
    // The && skips the blue search once red has failed.
    const bool found = Red.Get()->Image->FindAlignMatrix(green, 210, true, RedMatrix) &&
                       Blue.Get()->Image->FindAlignMatrix(green, 210, true, BlueMatrix);
    if (!found) {
        RedMatrix.SetIdentity();
        BlueMatrix.SetIdentity();
    }
    // Runs after a failure too, where inverting the identity changes nothing.
    RedMatrix.Invert();
    BlueMatrix.Invert();
    return found;
}

// Picks the channel and the sign, then leaves the matrix change to StepAlignMatrix. Align is not
// touched here: a step made while it is None is lost at the next ComposeInto, so the mode has to
// be set first.
void TTrichromyModel::ManualStep(TAlignStep step, int32_t tag, double factor)
{
    if (!HasAllChannels()) return;
    const TAstroDocument& reference = *ReferenceDocument();
    // Shift has four buttons per channel and the others two, so tag 3 is a red shift but a blue
    // turn or zoom.
    const bool blue = step == TAlignStep::Shift ? tag > 3 : tag > 1;
    TAlignMatrix& matrix = blue ? BlueMatrix : RedMatrix;
    const TAstroDocument& channel = blue ? *Blue.Get() : *Red.Get();
    // Shift and turn: tags 0/1 and 2/3 step down and up; zoom: + then -.
    double s = factor;
    // For a shift s stays positive, because StepAlignMatrix takes the direction from the tag.
    if (step == TAlignStep::Rotate && tag % 2 == 0) s = -factor;
    if (step == TAlignStep::Zoom && tag % 2 == 1) s = -factor;
    StepAlignMatrix(matrix, step, tag, s, std::max(reference.Width(), reference.Height()), channel.Width(),
                    channel.Height());
}

void TTrichromyModel::ComposeInto(TAImage& dest, bool autoLevels)
{
    TAstroDocument* reference = ReferenceDocument();
    if (reference == nullptr) return;
    if (Align == TChannelAlign::None) {
        RedMatrix.SetIdentity();
        BlueMatrix.SetIdentity();
    }
    TAstroDocument* r = Red.Get();
    TAstroDocument* g = Green.Get();
    TAstroDocument* b = Blue.Get();
    // A destination that already has the right size and is colour is reused without a resize.
    if (dest.Width() != reference->Width() || dest.Height() != reference->Height() || !dest.IsColor())
        dest.Resize(reference->Width(), reference->Height(), true);
    // Without green the red or blue image gives the geometry.
    dest.Trichromy(r != nullptr ? r->Image.get() : nullptr, g != nullptr ? g->Image.get() : nullptr,
                   b != nullptr ? b->Image.get() : nullptr, Matrix, RedMatrix, BlueMatrix, CMYMode);
    if (HasAllChannels()) {
        TWhiteBalance wb;
        // The balance object carries values both ways: the current ones go in, and those of a
        // non-user algorithm are copied back below. Copying back under kAlgorithmUser is skipped
        // so that typed values stay as entered.
        wb.SetScales(Multipliers[0], Multipliers[1], Multipliers[2]);
        wb.SetBiases(Biases[0], Biases[1], Biases[2]);
        dest.WhiteBalance(nullptr, WBAlgorithm, BiasAlgorithm, wb);
        if (WBAlgorithm != kAlgorithmUser) Multipliers = {wb.ScaleR, wb.ScaleG, wb.ScaleB};
        if (BiasAlgorithm != kAlgorithmUser) Biases = {wb.BiasR, wb.BiasG, wb.BiasB};
    }
    if (autoLevels) {
        // The early return above ensures at least one channel, so blue is set whenever green and
        // red are not.
        const TAImage& levels = g != nullptr ? *g->Image : (r != nullptr ? *r->Image : *b->Image);
        float black = 0.0f, white = 0.0f;
        ChannelDisplayLevels(levels, black, white);
        dest.SetLevels(black, white, levels.CurveKind());
    }
}

namespace {

// A single as the edit showed it (1.2, not 1.20000004768372).
double AsTyped(float v)
{
    char text[32];
    // Without a precision, to_chars writes the shortest digits that read back as the same float.
    // It adds no terminator, so the end pointer has to go to from_chars.
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    double typed = 0.0;
    std::from_chars(text, end, typed);
    return typed;
}

} // namespace

std::string TTrichromyModel::GetSettingsText() const
{
    std::array<double, 9> m{};
    std::transform(Matrix.M.begin(), Matrix.M.end(), m.begin(), AsTyped);
    std::string text =
        vcl::Format("%g %g %g  %g %g %g  %g %g %g  ", {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]});
    const bool userScale = WBAlgorithm == kAlgorithmUser;
    const bool userBias = BiasAlgorithm == kAlgorithmUser;
    // Computed values are written as -1. User scales 1.2, 1, 0.9 give "6 1.2 1 0.9", while
    // algorithm 0 gives "1 -1 -1 -1".
    const auto shown = [](bool user, float v) { return user ? AsTyped(v) : -1.0; };
    text += vcl::Format("%g %g %g %g  %g %g %g %g",
                        {WBAlgorithm + 1, shown(userScale, Multipliers[0]), shown(userScale, Multipliers[1]),
                         shown(userScale, Multipliers[2]), BiasAlgorithm + 1, shown(userBias, Biases[0]),
                         shown(userBias, Biases[1]), shown(userBias, Biases[2])});
    return text;
}

void TTrichromyModel::DocumentClosed(const TAstroDocument* document)
{
    // An empty slot also yields null, so a null argument would match it and reset the alignment.
    if (document == nullptr) return;
    // No break after a match: a document bound to several slots is cleared from each.
    for (TWeakDocument* slot : {&Red, &Green, &Blue})
        if (slot->Get() == document) {
            SetAlign(TChannelAlign::None);
            slot->Bind(nullptr);
        }
}

void TTrichromyModel::ReadUserValues()
{
    const TTrichromyOptions& o = GlobalOptions.Trichromy;
    UserMul = {static_cast<float>(o.UserMulR), static_cast<float>(o.UserMulG),
               static_cast<float>(o.UserMulB)};
    UserBias = {static_cast<float>(o.UserBiasR), static_cast<float>(o.UserBiasG),
                static_cast<float>(o.UserBiasB)};
}

// Multipliers must already hold the typed numbers when this is called, as they are copied from
// there.
void TTrichromyModel::UserMultipliersTyped()
{
    WBAlgorithm = kAlgorithmUser;
    UserMul = Multipliers;
}

void TTrichromyModel::UserBiasesTyped()
{
    BiasAlgorithm = kAlgorithmUser;
    UserBias = Biases;
}

// Scales and biases are stored independently: with computed scales and user biases, only the
// biases reach the options.
void TTrichromyModel::StoreUserValues() const
{
    TTrichromyOptions& o = GlobalOptions.Trichromy;
    if (WBAlgorithm == kAlgorithmUser) {
        o.UserMulR = Multipliers[0];
        o.UserMulG = Multipliers[1];
        o.UserMulB = Multipliers[2];
    }
    if (BiasAlgorithm == kAlgorithmUser) {
        o.UserBiasR = Biases[0];
        o.UserBiasG = Biases[1];
        o.UserBiasB = Biases[2];
    }
}

TTrichromyModel& TrichromyModel()
{
    static TTrichromyModel model;
    return model;
}

void ResetTrichromyModel()
{
    // Assigns into the existing object, so references to it stay valid. UserMul and UserBias fall
    // back to their defaults until ReadUserValues runs again.
    TrichromyModel() = TTrichromyModel{};
}

} // namespace ov
