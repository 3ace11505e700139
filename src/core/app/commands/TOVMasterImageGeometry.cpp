// The image commands that change an image's geometry: half and quarter
// turns, flips, rotation by an angle, resampling, binning, crop and borders.

#include "app/commands/CommandPath.h"
#include "app/commands/GeometryFinish.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterLiveFilter.h"
#include "app/commands/TOVMasterModalCommand.h"
#include "base/TSelRect.h"
#include "dialogs/IFormBorder.h"
#include "dialogs/IFormFlip.h"
#include "dialogs/IFormResample.h"
#include "documents/DocumentResolution.h"
#include "documents/DocumentWatch.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/uAstroDoc.h"
#include "imaging/Binning.h"
#include "imaging/RegionFills.h"
#include "imaging/RotoTranScale.h"
#include "ui/AskPrompts.h"
#include "ui/CommandHelpContexts.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"
#include "vcl/Format.h"
#include "vcl/KeyState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

// The codes under which the history records each operation, followed by its numbers. Half turns,
// quarter turns and free angles share code 81 and differ only in the recorded angle.
constexpr uint8_t kCodeResize = 73;
constexpr uint8_t kCodeBinning = 74;
constexpr uint8_t kCodeCrop = 75;
constexpr uint8_t kCodeRotate = 81;
constexpr uint8_t kCodeBorder = 96;
constexpr uint8_t kCodeFlipParts = 106;
constexpr int32_t kMaxBinning = 8;
// The longest side of an image in pixels. It bounds the resize dialog and the rectangle prompt,
// and CropToRect uses one more than it as a size certain to be refused.
constexpr int32_t kMaxSide = 30000;

void AddGeometryHistory(TAstroDocument& document, uint8_t code, std::span<const double> values)
{
    // The last argument is the index of the last value, not their number: one angle gives 0, the
    // six flip values give 5. An empty list would give -1.
    document.History().AddFilterParams(code, document.Image->HasActiveMask(), values,
                                       static_cast<int32_t>(values.size()) - 1);
}

// The angle of the line selection, to 0.01 degree; its horizontal extent is
// taken unsigned so a line drawn right to left gives the same angle.
double LineSelectionAngle(const TAstroDocument& document)
{
    const TSelRect line = document.GetLineSelection();
    // With atan2 a vertical line needs no division by zero and gives 90 or -90. A line from (10,
    // 10) to (110, 60) has extents 100 and 50, so 26.565 degrees, which the rounding below makes
    // 26.57.
    const double degrees =
        std::atan2(line.Y2 - line.Y1, std::abs(line.X2 - line.X1)) * 180.0 / std::numbers::pi;
    return std::nearbyint(degrees * 100.0) / 100.0;
}

// The rectangle a crop without coordinates works on; false ends the command.
bool AskCropRectangle(TAstroDocument& document, TSelRect& rect)
{
    // Holding Ctrl passes over an existing selection, so the mask, the single point or a newly
    // drawn rectangle decides instead.
    if (!vcl::CtrlPressed() && document.GetSelectionRect(rect)) return true;
    TAImage& image = *document.Image;
    if (image.HasActiveMask()) {
        // The bounds are brought up to date before they are read. SelRectSet takes both x values
        // first and then both y values, unlike the x1, y1, x2, y2 order of CropToRect.
        image.Mask.EnsureBounds();
        SelRectSet(rect, image.Mask.Bounds.Left, image.Mask.Bounds.Right, image.Mask.Bounds.Top,
                   image.Mask.Bounds.Bottom);
        return true;
    }
    int32_t x = 0;
    int32_t y = 0;
    // Only exactly one point serves as a centre. With none, or with two or more, the user draws
    // the rectangle below.
    if (document.PointCount() == 1 && document.GetPointPixel(0, x, y)) {
        TAskTwoSetup ask;
        ask.Caption = Translate("Rectangle") + "?";
        ask.Minimum1 = ask.Minimum2 = 4;
        ask.Maximum1 = ask.Maximum2 = kMaxSide;
        ask.Start1 = 200;
        ask.Start2 = 150;
        double w = 0;
        double h = 0;
        if (!AskPrompts().AskTwo(ask, w, h)) return false;
        const auto width = static_cast<int32_t>(w);
        const auto height = static_cast<int32_t>(h);
        // Both ends are inclusive, hence the - 1: width 200 about x = 500 gives 400 to 599. The
        // rectangle is not cut at the image's edge: about x = 50 it runs from -50 to 149, and
        // CropToRect accepts that.
        SelRectSet(rect, x - width / 2, x - width / 2 + width - 1, y - height / 2,
                   y - height / 2 + height - 1);
        return true;
    }
    // The user draws one; the document may close while the dialog is up.
    const TDocumentWatch watch(&document);
    TOVMasterModalCommand::SelectRectDialog(&document);
    // StillOpen is tested first, so a document closed during the dialog is not touched again. The
    // false result makes CropToRect return at once for the same reason.
    return watch.StillOpen() && document.GetSelectionRect(rect);
}

} // namespace

TAstroDocument* TOVMasterImage::Rotate180(TAstroDocument* document)
{
    TInPlaceCommand command;
    command.Apply = [](TAstroDocument& doc) {
        // Mirroring in both directions equals a half turn: in a 100 by 80 image the pixel (0, 0)
        // ends at (99, 79). The size stays the same, so this works in place, without the new image
        // size a quarter turn needs. The mask is marked changed after both flips, so nothing
        // derived from it earlier is kept.
        doc.Image->FlipHorizontal(true, true);
        doc.Image->FlipVertical(true, true);
        doc.Image->Mask.MarkChanged();
    };
    command.AddHistory = [](TAstroDocument& doc) {
        const std::array<double, 1> values{180.0};
        AddGeometryHistory(doc, kCodeRotate, values);
    };
    return RunInPlaceCommand(document, command);
}

TAstroDocument* TOVMasterImage::Flip(TAstroDocument* document)
{
    // Prepare fills the choice, and Apply and AddHistory read it. All three hold it by reference,
    // so it has to live here until RunInPlaceCommand returns.
    TFlipParams choice;
    TInPlaceCommand command;
    command.Prepare = [&choice](TAstroDocument& doc) {
        IFormFlip* form = vcl::TFormFactory<IFormFlip>::Ensure();
        if (form == nullptr) return false;
        form->SetAvailability(doc.Image->HasActiveMask(), doc.HasAstrometry(), doc.Stars.Count() > 0);
        if (form->ShowModal() != vcl::mrOk) return false;
        choice = form->Parameters();
        return true;
    };
    command.Apply = [&choice](TAstroDocument& doc) {
        doc.Flip(choice.Horizontal, choice.Vertical, choice.Image, choice.Mask, choice.Astrometry,
                 choice.Stars);
    };
    command.AddHistory = [&choice](TAstroDocument& doc) {
        // Six switches of 1 or 0 in a fixed order: a horizontal flip of image and mask alone is
        // recorded as 1, 0, 1, 1, 0, 0.
        const std::array<double, 6> values{choice.Horizontal ? 1.0 : 0.0, choice.Vertical ? 1.0 : 0.0,
                                           choice.Image ? 1.0 : 0.0,      choice.Mask ? 1.0 : 0.0,
                                           choice.Astrometry ? 1.0 : 0.0, choice.Stars ? 1.0 : 0.0};
        AddGeometryHistory(doc, kCodeFlipParts, values);
    };
    return RunInPlaceCommand(document, command);
}

TAstroDocument* TOVMasterImage::Rotate(TAstroDocument* document, bool intoNew)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return nullptr;
    const bool fromLine = document->HasLineSelection();
    TAskOneSetup ask;
    ask.Caption = " " + Translate("Angle") + " ?";
    ask.Label = "°";
    ask.Minimum = -360;
    ask.Maximum = 360;
    // A selected line proposes its own angle. Such a measured angle is not remembered for the next
    // prompt (Remember below), so it does not displace an angle the user typed.
    ask.Start = fromLine ? LineSelectionAngle(*document) : 0.0;
    ask.Step = 0.5;
    ask.RealAllowed = true;
    ask.Remember = !fromLine;
    ask.HelpContext = OperationHelpContext(kCodeRotate);
    if (document->HasAstrometry()) ask.Context = vcl::Format("%4.2f°", {-document->Image->NorthAngle()});
    double angle = 0;
    if (!AskPrompts().AskOne(ask, angle) || angle == 0.0) return nullptr;
    TGeometryResult result;
    // The turned image needs a larger frame: 400 by 300 turned by 30 degrees takes about 496 by
    // 460. A source within the size limit can therefore still be refused by the check that
    // follows.
    RotatedBoundingSize(document->Width(), document->Height(), angle, result.Width, result.Height);
    if (!CheckNewSize(result.Width, result.Height)) return nullptr;
    // The corners of the new frame lie outside the source, so the value for such pixels is set on
    // the source before Fill reads from it.
    document->SetOutsideValue();
    result.Fill = [angle](TAImage& turned, const TAImage& source) {
        turned.RotateAboutCenter(&source, angle, true);
        return true;
    };
    result.AddHistory = [angle](TAstroDocument& doc) {
        // The history holds the angle with its sign turned: an answer of 30 is recorded as -30.
        // Code that reads the history has to keep to this sign.
        const std::array<double, 1> values{-angle};
        AddGeometryHistory(doc, kCodeRotate, values);
    };
    return FinishGeometry(*document, intoNew, result);
}

TAstroDocument* TOVMasterImage::Rotate90(bool left, bool intoNew)
{
    TAstroDocument* document = ActiveDocument();
    if (document == nullptr || TOVMasterLiveFilter::IsBusy()) return nullptr;
    TGeometryResult result;
    // The sides change places, so 4000 by 3000 becomes 3000 by 4000. No side gets longer than the
    // source's longest, and no pixel comes from outside, so neither the size check nor an outside
    // value is needed.
    result.Width = document->Height();
    result.Height = document->Width();
    result.Fill = [left](TAImage& turned, const TAImage& source) {
        turned.Rotate90Into(source, left, true);
        return true;
    };
    result.AddHistory = [left](TAstroDocument& doc) {
        const std::array<double, 1> values{left ? 90.0 : -90.0};
        AddGeometryHistory(doc, kCodeRotate, values);
    };
    return FinishGeometry(*document, intoNew, result);
}

TAstroDocument* TOVMasterImage::Resample(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return nullptr;
    IFormResample* form = vcl::TFormFactory<IFormResample>::Ensure();
    if (form == nullptr) return nullptr;
    form->SetImageSize(kMaxSide, document->Width(), document->Height());
    if (form->ShowModal() != vcl::mrOk) return nullptr;
    const TResizeParams params = form->Parameters();
    const bool intoNew = form->GetDuplicate();
    if (!CheckNewSize(params.Width, params.Height)) return nullptr;
    // The cast comes before the division, as whole numbers would lose the fraction: 1500 / 1000
    // would be 1 instead of 1.5. Each side has its own factor, since the dialog may change the
    // proportions.
    const double sx = static_cast<double>(params.Width) / document->Width();
    const double sy = static_cast<double>(params.Height) / document->Height();
    const int32_t gamma = params.GammaMode();
    TGeometryResult result;
    result.Width = params.Width;
    result.Height = params.Height;
    result.Fill = [&params, gamma](TAImage& resized, const TAImage& source) {
        // The dialog's numbers are shifted to those ResizeInto takes: interpolation 1 becomes 0,
        // and Lanczos index 0 becomes 2. When the resize fails, Fill returns false before the
        // photometry is touched.
        if (!resized.ResizeInto(source, params.Interpolation - 1, params.LanczosIndex + 2,
                                params.LanczosClamp, gamma))
            return false;
        // Magnitudes measured on the old grid no longer hold.
        resized.DeleteAstrometry(false, true);
        return true;
    };
    result.MoveAnnotations = [sx, sy](TAnnotationList& list) { ScaleAnnotations(list, sx, sy); };
    result.AddHistory = [&params, gamma](TAstroDocument& doc) {
        const std::array<double, 6> values = GetResizeParameters(params);
        // The last three values are recorded only when Lanczos or a gamma mode was used; otherwise
        // the first three are enough. A reader of the history must accept both lengths.
        const bool full = params.Lanczos() || gamma != 0;
        AddGeometryHistory(doc, kCodeResize, std::span<const double>(values).first(full ? 6 : 3));
    };
    return FinishGeometry(*document, intoNew, result);
}

TAstroDocument* TOVMasterImage::Bin(int32_t n, TAstroDocument* document, bool intoNew, bool average)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return nullptr;
    // Only a negative factor opens the prompt. A caller's 0 goes straight to the clamp below and
    // becomes 1, the 2/3 binning.
    if (n < 0) {
        TAskTwoSetup ask;
        ask.Caption = Translate("Binning") + " ?";
        ask.Minimum1 = 1;
        ask.Maximum1 = kMaxBinning;
        ask.Start1 = 2;
        ask.RealAllowed1 = true;
        ask.Minimum2 = 0;
        ask.Maximum2 = 1;
        ask.Start2 = average ? 1 : 0;
        ask.CheckBox = true;
        ask.CheckBoxCaption = Translate("Average");
        ask.HelpContext = OperationHelpContext(kCodeBinning);
        double factor = 0;
        double mean = 0;
        if (!AskPrompts().AskTwo(ask, factor, mean)) return nullptr;
        // 1.5 is asked for the 2/3 binning, which is factor 1.
        n = static_cast<int32_t>(std::nearbyint(factor - 0.1));
        average = mean >= 0.5;
    }
    n = std::clamp(n, 1, kMaxBinning);
    // n is the code BinInto understands, while f is the true factor by which the sides shrink.
    // Pixel size, annotations and history must use f, because n = 1 would leave them unscaled.
    const double f = n == 1 ? 1.5 : n;
    TGeometryResult result;
    BinnedSize(*document->Image, n, result.Width, result.Height);
    result.Fill = [n, average, f](TAImage& binned, const TAImage& source) {
        binned.BinInto(source, n, average);
        // The levels are adjusted only when pixels are not averaged. The pixel size in the header
        // grows by f in both cases, so a size of 4 binned by 2 becomes 8.
        if (!average) binned.ScaleLevelsForBinning(n);
        binned.Header.ScalePixelSize(f);
        return true;
    };
    // Annotations move the opposite way to the pixel size: at factor 1.5 a position of 300 comes
    // to 200.
    result.MoveAnnotations = [f](TAnnotationList& list) { ScaleAnnotations(list, 1.0 / f, 1.0 / f); };
    result.AddHistory = [f, average](TAstroDocument& doc) {
        const std::array<double, 2> values{f, average ? 1.0 : 0.0};
        AddGeometryHistory(doc, kCodeBinning, values);
    };
    return FinishGeometry(*document, intoNew, result);
}

TAstroDocument* TOVMasterImage::CropToRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                           TAstroDocument* document, bool intoNew)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return nullptr;
    // Only x1 is tested for the marker; the other three coordinates are then ignored and replaced
    // by the chosen rectangle.
    if (x1 == kAskRectangle) {
        TSelRect rect;
        if (!AskCropRectangle(*document, rect)) return nullptr;
        x1 = rect.X1;
        x2 = rect.X2;
        y1 = rect.Y1;
        y2 = rect.Y2;
    }
    // Scripts and plug-ins pass their own rectangle: one turned over or
    // beyond the limit would ask for an empty or enormous image.
    const int64_t w = static_cast<int64_t>(x2) - x1 + 1;
    const int64_t h = static_cast<int64_t>(y2) - y1 + 1;
    // The clamp makes the narrowing cast harmless without changing the verdict: -5 becomes 0 and
    // 40000 becomes 30001, both of which CheckNewSize refuses.
    if (!CheckNewSize(static_cast<int32_t>(std::clamp<int64_t>(w, 0, kMaxSide + 1)),
                      static_cast<int32_t>(std::clamp<int64_t>(h, 0, kMaxSide + 1))))
        return nullptr;
    document->SetOutsideValue();
    TGeometryResult result;
    result.Width = static_cast<int32_t>(w);
    result.Height = static_cast<int32_t>(h);
    result.Fill = [x1, y1](TAImage& cropped, const TAImage& source) {
        source.CopyRegionTo(cropped, x1, y1, true);
        return true;
    };
    // Annotations follow the pixels, with (x1, y1) becoming the origin: for a crop starting at
    // (100, 80), the position (120, 90) moves to (20, 10). The lambda reads the size from result,
    // which must outlive the call.
    result.MoveAnnotations = [&result, x1, y1](TAnnotationList& list) {
        list.CropTo(result.Width, result.Height, -x1, -y1);
    };
    result.AddHistory = [x1, y1, x2, y2](TAstroDocument& doc) {
        const std::array<double, 4> values{static_cast<double>(x1), static_cast<double>(y1),
                                           static_cast<double>(x2), static_cast<double>(y2)};
        AddGeometryHistory(doc, kCodeCrop, values);
    };
    return FinishGeometry(*document, intoNew, result);
}

TAstroDocument* TOVMasterImage::Border(TAstroDocument* document)
{
    if (!ResolveDocument(document) || TOVMasterLiveFilter::IsBusy()) return nullptr;
    IFormBorder* form = vcl::TFormFactory<IFormBorder>::Ensure();
    if (form == nullptr) return nullptr;
    const vcl::TModalResult answer = form->Execute(document);
    // Everything is copied out of the form before it is released, as it cannot be asked
    // afterwards. The answer is tested only after that, so a cancel releases the form too.
    const TBorderParams borders = form->GetBorders();
    const std::array<double, 6> recorded = form->GetParameters();
    vcl::TFormFactory<IFormBorder>::Release();
    if (answer != vcl::mrOk) return nullptr;
    const auto addHistory = [recorded](TAstroDocument& doc) {
        AddGeometryHistory(doc, kCodeBorder, recorded);
    };
    // Overwriting the margins keeps the size, so it runs in place. The other methods change the
    // size and need a new pixel grid.
    if (borders.Method == kBorderOverwrite) {
        TInPlaceCommand command;
        command.Apply = [&borders](TAstroDocument& doc) {
            FillBorders(*doc.Image, borders.Top, borders.Bottom, borders.Left, borders.Right,
                        borders.FillValue);
        };
        command.AddHistory = addHistory;
        return RunInPlaceCommand(document, command);
    }
    // Cutting is treated as adding negative margins. For a 1000 by 800 image with left 10, right
    // 20, top 5 and bottom 5, cutting gives 970 by 790 and adding gives 1030 by 810. Cutting away
    // a whole side leaves 0 or less, which the size check refuses.
    const int32_t sign = borders.Method == kBorderCut ? -1 : 1;
    const int32_t left = sign * borders.Left;
    const int32_t right = sign * borders.Right;
    const int32_t top = sign * borders.Top;
    const int32_t bottom = sign * borders.Bottom;
    TGeometryResult result;
    result.Width = document->Width() + left + right;
    result.Height = document->Height() + top + bottom;
    if (!CheckNewSize(result.Width, result.Height)) return nullptr;
    document->SetOutsideValue();
    result.Fill = [left, bottom](TAImage& framed, const TAImage& source) {
        // The copy starts at minus the margin: an added left margin of 10 starts at -10, so source
        // column 0 lands in column 10. The bottom margin, not the top one, shifts y, because rows
        // count from the bottom.
        source.CopyRegionTo(framed, -left, -bottom, true);
        return true;
    };
    result.MoveAnnotations = [left, bottom](TAnnotationList& list) { OffsetAnnotations(list, left, bottom); };
    result.AddHistory = addHistory;
    return FinishGeometry(*document, borders.CreatesNewImage(), result);
}

} // namespace ov
