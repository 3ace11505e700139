/*
 * Builds the star search dialog and turns its edits into the settings and limits records that
 * callers read. The constructor lays out the rows with built-in ranges and start values, then
 * FormCreate translates the captions, overwrites part of the values from the saved star options
 * and sizes the preview. The aperture edits share one handler that redraws the preview bitmap,
 * while the paint box merely copies that bitmap. Both accepting buttons end the dialog with mrOk,
 * so usePrevious_ tells a new search from keeping the stars already found. Since the form is
 * reused, FormShow resets that flag each time.
 */
#include "astrometry/fFindStars.h"

#include "base/options/TOVOptions.h"
#include "tools/DialogControls.h"
#include "ui/Translate.h"
#include "vcl/QtUiServices.h"
#include "vcl/TBitmap.h"

#include <array>
#include <memory>
#include <utility>

namespace ov {

namespace {

constexpr int32_t kFindStarsHelpContext = 2004;
constexpr int32_t kPreviewCell = 6;
constexpr double kNoUpperLimit = 1e20;

// A row of a caption and one or two number edits.
void PlaceFindStarsRow(vcl::TLabel& label, const char* caption, TNumEdit& first, TNumEdit* second,
                       int32_t top)
{
    // The upper limits show ten digits ("1000000000") beside the arrows.
    label.SetText(caption);
    label.setGeometry(12, top + 4, 50, 18);
    first.setGeometry(64, top, 104, 24);
    if (second != nullptr) second->setGeometry(172, top, 108, 24);
}

// Sides of the preview: whole cells of 6 pixels.
int32_t PreviewSide(int32_t size)
{
    // A remainder of four or five pixels rounds up to a further cell and a smaller one is dropped:
    // 100 gives 102 / 6 = 17 cells, or 102 pixels, while 99 gives 16 cells, or 96.
    return (size + 2) / kPreviewCell * kPreviewCell;
}

} // namespace

TFormFindStars::TFormFindStars(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Find stars");
    HelpContext = kFindStarsHelpContext;

    PlaceFindStarsRow(LabN, "Stars", EdN, nullptr, 12);
    SetUpNumEdit(EdN, 0, 200000, 2, 20, true, 0);
    EdN.SetValue(20);
    PlaceFindStarsRow(LabSn, "S/N", EdSn1, &EdSn2, 44);
    SetUpNumEdit(EdSn1, 0, kNoUpperLimit, 0.5, 1.5, false, 1);
    SetUpNumEdit(EdSn2, 1, kNoUpperLimit, 1, 100000, false, 0);
    EdSn1.SetValue(1.5);
    EdSn2.SetValue(100000);
    PlaceFindStarsRow(LabAdu, "ADU", EdAdu1, &EdAdu2, 74);
    SetUpNumEdit(EdAdu1, 0, kNoUpperLimit, 1, 0, false, 0);
    SetUpNumEdit(EdAdu2, 0, kNoUpperLimit, 1, 1e9, false, 0);
    EdAdu1.SetValue(0);
    EdAdu2.SetValue(1e9);
    PlaceFindStarsRow(LabFwhm, "FWHM", EdFwhm1, &EdFwhm2, 104);
    SetUpNumEdit(EdFwhm1, 1, 10, 0.1, 1.2, false, 1);
    SetUpNumEdit(EdFwhm2, 2, 100, 0.5, 15, false, 1);
    EdFwhm1.SetValue(1.2);
    EdFwhm2.SetValue(15);
    PlaceFindStarsRow(LabPsnr, "PSNR", EdPsnr1, &EdPsnr2, 134);
    SetUpNumEdit(EdPsnr1, 0, kNoUpperLimit, 1, 28, true, 0);
    SetUpNumEdit(EdPsnr2, 1, kNoUpperLimit, 1, 1000, true, 0);
    EdPsnr1.SetValue(28);
    EdPsnr2.SetValue(1000);

    LabAGB.setGeometry(12, 170, 260, 18);
    // Each row holds minimum, maximum and start value, so the diameter runs from 3 to 99 and
    // begins at 6. The last number serves both as the default given to SetUpNumEdit and as the
    // first value shown.
    const std::pair<TNumEdit*, std::array<int32_t, 3>> apertures[] = {
        {&EdDiameter1, {3, 99, 6}}, {&EdRadius2, {1, 20, 2}}, {&EdRadius3, {1, 99, 10}}};
    int32_t left = 12;
    for (const auto& [edit, range] : apertures) {
        SetUpNumEdit(*edit, range[0], range[1], 1, range[2], true, 0);
        edit->SetValue(range[2]);
        edit->setGeometry(left, 192, 70, 24);
        // Attached after SetValue, so the start values do not reach the handler. The edit passes
        // itself on as sender, which is what makes the handler repaint.
        edit->OnChange = [this](vcl::TComponent* sender) { EdDiameter1Change(sender); };
        left += 78;
    }
    PBRing.setGeometry(284, 12, 100, 100);
    PBRing.OnPaint = [this](vcl::TComponent*) {
        // Until FormCreate has sized the preview there may be no bitmap, hence the test. Nothing
        // is computed while painting.
        if (preview_.HasBitmap()) PBRing.Canvas().Draw(0, 0, vcl::ImageOfBitmap(*preview_.Bitmap));
    };

    PanelKeep.setGeometry(284, 130, 110, 60);
    RBDistributed.SetText("Distributed");
    RBDistributed.setGeometry(6, 6, 100, 20);
    RBBrightest.SetText("Brightest");
    RBBrightest.setGeometry(6, 32, 100, 20);
    RBBrightest.SetChecked(true);

    PlaceDialogButtons(*this, ButOk, ButCancel, ButHelp, 232, 404);
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButCurrent.SetText("Previous stars");
    ButCurrent.setGeometry(84, 232, 150, 26);
    // Stays hidden until ShowCurrentButton is told that there are stars to keep.
    ButCurrent.setVisible(false);
    ButCurrent.OnClick = [this](vcl::TComponent*) { ButCurrentClick(); };
    EdN.OnChange = [this](vcl::TComponent*) { EdNChange(); };
}

void TFormFindStars::FormCreate()
{
    QKLang1.TranslateOwner();
    const TStarOptions& stars = GlobalOptions.Stars;
    // The saved options cover only some of the edits. The upper S/N and PSNR limits and both ADU
    // limits keep the values the constructor gave them.
    EdSn1.SetValue(stars.DetectSNMin);
    EdFwhm1.SetValue(stars.DetectFWMin);
    EdFwhm2.SetValue(stars.DetectFWMax);
    EdN.SetValue(stars.FindCount);
    EdPsnr1.SetValue(stars.DetectPSNRMin);
    EdDiameter1.SetValue(stars.D_APE);
    EdRadius2.SetValue(stars.R_GAP);
    EdRadius3.SetValue(stars.R_BKG);
    (stars.FindDistributed ? RBDistributed : RBBrightest).SetChecked(true);
    LabAGB.SetText(QString::fromStdString(Translate("Aperture") + ", " + Translate("Gap") + ", " +
                                          Translate("Background")));
    // The box is resized first and the bitmap then takes its size, so the two match and hold whole
    // cells: the 100 by 100 box becomes 102 by 102.
    PBRing.resize(PreviewSide(PBRing.width()), PreviewSide(PBRing.height()));
    preview_.SetSize(PBRing.width(), PBRing.height());
    usePrevious_ = false;
    // Must follow the translation above. ShowCurrentButton builds its text from this stored
    // caption, so a new count replaces the old one instead of being added to it.
    currentCaption_ = ButCurrent.Text();
    PrepareLook(true, true);
}

void TFormFindStars::FormShow()
{
    usePrevious_ = false;
    // A null sender draws the bitmap without asking for a repaint.
    EdDiameter1Change(nullptr);
}

void TFormFindStars::FormClose(vcl::TCloseAction&)
{
    // Saves just the count and the distributed or brightest choice, without looking at the modal
    // result.
    StoreFindStarsChoices(EdN.GetIntValue(), RBDistributed.Checked());
}

void TFormFindStars::ButOkClick()
{
    usePrevious_ = false;
    SetModalResult(vcl::mrOk);
}

void TFormFindStars::ButCurrentClick()
{
    // Set before the dialog ends, because the caller sees the same mrOk as from the OK button and
    // has to ask KeepCurrentStars which one was pressed.
    usePrevious_ = true;
    SetModalResult(vcl::mrOk);
}

void TFormFindStars::EdDiameter1Change(vcl::TComponent* sender)
{
    // An edit can change before FormCreate has given the preview its size, and then there is
    // nothing to draw on.
    if (!preview_.HasPixels()) return;
    preview_.DrawTileBackground(EdDiameter1.GetIntValue(), EdRadius2.GetIntValue(), EdRadius3.GetIntValue(),
                                kPreviewCell);
    if (sender != nullptr) PBRing.Invalidate();
}

void TFormFindStars::EdNChange()
{
    // The arrow step is worked out again from the count after each change, so it follows the size
    // of the number.
    EdN.Increment = FindStarsCountStep(EdN.GetIntValue());
}

void TFormFindStars::ShowCurrentButton(bool allowed, int32_t count)
{
    // Permission alone is not enough: allowed with a count of 0 still hides the button, and its
    // old caption is then left as it was.
    const bool shown = allowed && count > 0;
    ButCurrent.setVisible(shown);
    if (!shown) return;
    ButCurrent.SetEnabled(true);
    ButCurrent.SetText(QString::fromStdString(FindStarsCurrentCaption(currentCaption_.toStdString(), count)));
}

TFindStarsSettings TFormFindStars::Settings() const
{
    // Reading an edit records whether its text was in range.
    auto& self = const_cast<TFormFindStars&>(*this);
    TFindStarsSettings s;
    s.Count = self.EdN.GetIntValue();
    s.FwhmMin = self.EdFwhm1.GetValue();
    s.FwhmMax = self.EdFwhm2.GetValue();
    s.SnMin = self.EdSn1.GetValue();
    s.SnMax = self.EdSn2.GetValue();
    // The ADU edits fill the Flux fields, and below them Aperture is a diameter whereas Gap and
    // Ring come from the two radius edits.
    s.FluxMin = self.EdAdu1.GetValue();
    s.FluxMax = self.EdAdu2.GetValue();
    s.PsnrMin = self.EdPsnr1.GetValue();
    s.PsnrMax = self.EdPsnr2.GetValue();
    s.Aperture = self.EdDiameter1.GetIntValue();
    s.Gap = self.EdRadius2.GetIntValue();
    s.Ring = self.EdRadius3.GetIntValue();
    return s;
}

void TFormFindStars::SetLimits(const TFindStarsLimits& limits)
{
    EdN.SetValue(limits.Count);
    EdSn1.SetValue(limits.SnMin);
    EdSn2.SetValue(limits.SnMax);
    EdPsnr1.SetValue(limits.PsnrMin);
    EdPsnr2.SetValue(limits.PsnrMax);
    EdAdu1.SetValue(limits.AduMin);
    EdAdu2.SetValue(limits.AduMax);
    EdFwhm1.SetValue(limits.FwhmMin);
    EdFwhm2.SetValue(limits.FwhmMax);
}

TFindStarsLimits TFormFindStars::GetLimitsRecord() const
{
    const TFindStarsSettings s = Settings();
    // The values are matched to the record by position, and here FWHM comes last although Settings
    // reads it second. Swapping two of the doubles would still compile, so keep this in step with
    // the record's field order.
    return {s.Count, s.SnMin, s.SnMax, s.PsnrMin, s.PsnrMax, s.FluxMin, s.FluxMax, s.FwhmMin, s.FwhmMax};
}

void InstallFindStarsDialog()
{
    // The form is made when the factory is called, not here, and the caller owns it through the
    // interface pointer.
    SetFormFindStarsFactory(
        [] { return std::unique_ptr<IFormFindStars>(vcl::CreateForm<TFormFindStars>(nullptr)); });
}

} // namespace ov
