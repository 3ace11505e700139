// The image commands that remap an image into another space: polar views,
// the Fourier spectrum and back, and the display stretch written into the
// pixels.

#include "app/commands/CommandPath.h"
#include "app/commands/GeometryFinish.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "base/Sentinels.h"
#include "base/options/TOVOptions.h"
#include "dialogs/IFormRecPol.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "imaging/ScaleTrFunc.h"
#include "imaging/SpectrumImages.h"
#include "ui/AskPrompts.h"
#include "ui/CommandHelpContexts.h"
#include "ui/IMainForm.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ov {

namespace {

// These codes name the operation in the document's history. The polar-to-rectangular and stretch
// codes also choose the help topic of their dialogs.
constexpr uint8_t kCodePolarToRect = 94;
constexpr uint8_t kCodeRectToPolar = 95;
constexpr uint8_t kCodeHistogramStretch = 102;
constexpr uint8_t kEventImageToFFT = 19;
constexpr uint8_t kEventFFTToImage = 20;
constexpr double kMaxNormalization = 1e21;
// The spectrum holds the real and imaginary rows of each frequency: two rows
// more than the image, the data rows an even number.
constexpr int32_t kSpectrumExtraRows = 2;

// A polar remap gives a grid the sky solution and the magnitudes no longer
// describe.
void DropCalibrations(TAImage& image)
{
    image.DeleteAstrometry(true, true);
}

// The last argument is the index of the final value, not the count: four values pass 3, a single
// one passes 0.
void AddTransformHistory(TAstroDocument& document, uint8_t code, std::span<const double> values)
{
    document.History().AddFilterParams(code, document.Image->HasActiveMask(), values,
                                       static_cast<int32_t>(values.size()) - 1);
}

int32_t RoundedSide(double value)
{
    // The clamp comes before the cast because a double beyond the range of int32_t has no defined
    // conversion. A side of 1e12 becomes 1e9 and is left for CheckNewSize to judge.
    return static_cast<int32_t>(std::clamp(std::nearbyint(value), -1.0, 1e9));
}

} // namespace

TAstroDocument* TOVMasterImage::RectToPolar(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return nullptr;
    IFormRecPol* form = vcl::TFormFactory<IFormRecPol>::Ensure();
    if (form == nullptr) return nullptr;
    form->SetDocument(*document);
    const vcl::TModalResult answer = form->ShowModal();
    // The parameters are copied out before the form is released, and the release comes before the
    // answer is tested so that cancelling frees the form too.
    const TPolarParams polar = form->GetParameters();
    vcl::TFormFactory<IFormRecPol>::Release();
    if (answer != vcl::mrOk) return nullptr;
    // A radius of zero or less means half the longer side: an image of 4000 by 3000 gets 2000.
    const int32_t radius = polar.Radius <= 0 ? document->MaxSide() / 2 : polar.Radius;
    TGeometryResult result;
    // The columns span the full circle and the rows the radius: 2.5 pixels per degree give 2.5 *
    // 360 = 900 columns.
    result.Width = RoundedSide(polar.PixelsPerDegree * 360.0);
    result.Height = radius;
    if (!CheckNewSize(result.Width, result.Height)) return nullptr;
    document->SetOutsideValue();
    // Annotations are placed on the source's grid and would sit in the wrong places on the new
    // one.
    result.CopyAnnotations = false;
    // Both callbacks refer to the local polar, so they can be called only while this method is
    // running.
    result.Fill = [&polar](TAImage& view, const TAImage& source) {
        view.RectToPol(source, polar.X, polar.Y);
        DropCalibrations(view);
        return true;
    };
    // The history gets the radius really used, not the zero that may have stood for the default.
    result.AddHistory = [&polar, radius](TAstroDocument& doc) {
        const std::array<double, 4> values{static_cast<double>(polar.X), static_cast<double>(polar.Y),
                                           static_cast<double>(radius), polar.PixelsPerDegree};
        AddTransformHistory(doc, kCodeRectToPolar, values);
    };
    return FinishAsNewDocument(*document, result);
}

TAstroDocument* TOVMasterImage::PolarToRect(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return nullptr;
    TAskOneSetup ask;
    ask.Caption = Translate("Radius") + " ?";
    ask.Minimum = 2;
    // A polar image has one row for each pixel of radius, so its height is the largest radius it
    // can fill.
    ask.Maximum = document->Height();
    ask.Start = document->Height();
    ask.HelpContext = OperationHelpContext(kCodePolarToRect);
    double answer = 0;
    if (!AskPrompts().AskOne(ask, answer)) return nullptr;
    int32_t radius = RoundedSide(answer);
    if (radius < 2) radius = document->Height();
    TGeometryResult result;
    // The side is the diameter: radius 500 gives 1000 by 1000. The product is formed in 64 bits
    // and then limited, so doubling cannot overflow.
    result.Width = result.Height = static_cast<int32_t>(std::min<int64_t>(2LL * radius, INT32_MAX));
    if (!CheckNewSize(result.Width, result.Height)) return nullptr;
    result.CopyAnnotations = false;
    result.Fill = [](TAImage& view, const TAImage& source) {
        // PolToRect is not given the radius; the size of the view carries it.
        view.PolToRect(source);
        DropCalibrations(view);
        return true;
    };
    result.AddHistory = [radius](TAstroDocument& doc) {
        const std::array<double, 1> values{static_cast<double>(radius)};
        AddTransformHistory(doc, kCodePolarToRect, values);
    };
    return FinishAsNewDocument(*document, result);
}

TAstroDocument* TOVMasterImage::FFT(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return nullptr;
    // Integer division makes the height even: 1000 rows give 1002, and 1001 rows give 1002 too.
    const int32_t height = (document->Height() + kSpectrumExtraRows) / 2 * 2;
    if (!CheckNewSize(document->Width(), height)) return nullptr;
    TAstroDocument* spectrum = document->CreateLike(document->Width(), height);
    if (spectrum == nullptr) return nullptr;
    try {
        TAImage& image = *spectrum->Image;
        // The transform works in place, so it runs on a copy in the new document and the source
        // keeps its pixels.
        document->Image->CopyRegionTo(image, 0, 0, false);
        if (!ImageToFFT(image)) {
            spectrum->Close();
            return nullptr;
        }
        image.FloatData = true;
    } catch (...) {
        // The new document has not been presented yet, so it is closed here before the exception
        // goes on; otherwise it would stay behind half made.
        spectrum->Close();
        throw;
    }
    spectrum->History().AddEvent(kEventImageToFFT, false, std::string(kVoidText));
    spectrum->SetSymmetricDisplayFrom(*document);
    // The document is presented last, when its history and display range are already set.
    PresentNewDocument(spectrum);
    return spectrum;
}

TAstroDocument* TOVMasterImage::InverseFFT(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return nullptr;
    // A spectrum is two rows taller than its image: fewer rows hold none.
    if (!CheckNewSize(document->Width(), document->Height() - kSpectrumExtraRows)) return nullptr;
    TAstroDocument* image = document->CreateLike(document->Width(), document->Height() - kSpectrumExtraRows);
    if (image == nullptr) return nullptr;
    document->SetOutsideValue();
    // The flag is read before anything touches the spectrum and put back after the undo, so a
    // document that was unmodified does not end up marked as changed.
    const bool modified = document->IsModified();
    document->PrepareUndo();
    bool done = false;
    try {
        done = FFTToImage(*document->Image);
        // The copy must be taken before the undo is restored, since restoring puts the spectrum
        // back over the transformed pixels.
        if (done) document->Image->CopyRegionTo(*image->Image, 0, 0, false);
    } catch (...) {
        document->RestoreUndoAndFree();
        document->SetModified(modified);
        image->Close();
        throw;
    }
    // The transform ran on the spectrum itself: it comes back whole.
    document->RestoreUndoAndFree();
    document->SetModified(modified);
    // Failure is looked at only after the spectrum has been restored, so both outcomes leave it
    // the same.
    if (!done) {
        image->Close();
        return nullptr;
    }
    image->ApplyStoredDisplaySettings(*document);
    image->History().AddEvent(kEventFFTToImage, false, std::string(kVoidText));
    PresentNewDocument(image);
    return image;
}

bool TOVMasterImage::Normalize(double value, TAstroDocument* document)
{
    TInPlaceCommand command;
    // The value is captured by reference: what the dialog returns here is what Apply uses later. A
    // value given by the caller skips the dialog and leaves the stored option alone.
    command.Prepare = [&value](TAstroDocument& doc) {
        if (value != kAskValue) return true;
        TAskOneSetup ask;
        ask.Caption = Translate("Normalization") + " ?";
        ask.Minimum = 0;
        ask.Maximum = kMaxNormalization;
        ask.Start = GlobalOptions.Filters.Normalization;
        ask.RealAllowed = doc.IsRealValued();
        ask.HelpContext = OperationHelpContext(kCodeHistogramStretch);
        if (!AskPrompts().AskOne(ask, value)) return false;
        GlobalOptions.Filters.Normalization = value;
        return true;
    };
    // The history keeps the stretch as it was before the pixels took it.
    std::array<double, 5> recorded{};
    std::string curve;
    command.Apply = [&value, &recorded, &curve](TAstroDocument& doc) {
        TAImage& image = *doc.Image;
        recorded = {value, image.BlackLevel(), image.WhiteLevel(), static_cast<double>(image.CurveKind()),
                    0.0};
        curve = image.CurveText(false, std::string(kVoidText));
        ScaleTrFunc(image, value);
        // The pixels now hold the stretched values, so the display range is reset to 0 up to
        // value; keeping the old levels would stretch the picture a second time.
        doc.SetDisplayRange(0.0f, static_cast<float>(value), 0);
    };
    // Relies on Apply having run first, because it fills recorded and curve; before that they hold
    // zeros and an empty text.
    command.AddHistory = [&recorded, &curve](TAstroDocument& doc) {
        doc.History().AddFilterTextParams(kCodeHistogramStretch, doc.Image->HasActiveMask(), curve, recorded,
                                          static_cast<int32_t>(recorded.size()) - 1);
    };
    return RunInPlaceCommand(document, command) != nullptr;
}

} // namespace ov
