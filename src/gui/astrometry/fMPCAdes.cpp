/*
 * Collects one ADES observation, with its astrometry, designation and optional photometry, and
 * turns it into header and observation lines. Callers fill the edits through the setters, and
 * Values gathers them into a single record that the line builders and the OK handler all use.
 * Catalogue names, and the flags for the optional fields, are loaded from the atlas options in the
 * constructor and written back only on acceptance. UpdateEnabled derives which controls are usable
 * from the check boxes and the designation choice. A further group for variable apertures lies
 * below the compact form and appears when the window is made taller.
 */
#include "astrometry/fMPCAdes.h"

#include "app/HelpTopics.h"
#include "astrometry/ReportDialogEdits.h"
#include "base/SexagesimalTexts.h"
#include "base/TextParsers.h"
#include "base/options/TOVOptions.h"
#include "ui/Translate.h"
#include "vcl/JulianDates.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/UiServices.h"

#include <QCursor>

#include <cmath>

namespace ov {

namespace {

constexpr int32_t kAdesHelpTopic = 713;
// A click on a catalogue button within this many milliseconds after the menu has closed is
// ignored.
constexpr int64_t kMenuReopenMs = 400;

QString AdesText(const char* text)
{
    return QString::fromStdString(Translate(text));
}

} // namespace

TFormMPCAdes::TFormMPCAdes(QWidget* parent) : TForm(parent)
{
    setWindowTitle("MPC ADES");
    GroupDate.setTitle(AdesText("&Date and Time  [ UT ] "));
    GroupDate.setGeometry(8, 8, 440, 56);
    TNumEdit* date[] = {&EdYear, &EdMonth, &EdDay, &EdH, &EdM, &EdS};
    // Minimum, maximum and start value per edit. The seconds accept fractions up to 59.999, which
    // is why the last edit alone is set up with 3 instead of 0 below.
    const double limits[][3] = {{0, 4000, 2000}, {1, 12, 1}, {1, 31, 1},
                                {0, 23, 0},      {0, 59, 0}, {0, 59.999, 0}};
    for (int32_t i = 0; i < 6; ++i) {
        SetupDialogNumber(*date[i], limits[i][0], limits[i][1], limits[i][2], i == 5 ? 3 : 0);
        date[i]->setGeometry(8 + i * 70, 22, 64, 24);
    }
    GroupAstrometry.setTitle(AdesText("Astrometry"));
    GroupAstrometry.setGeometry(8, 70, 440, 112);
    SetupDialogNumber(EdRa, 0, 359.999995, 270, 1);
    EdRa.setGeometry(8, 22, 100, 24);
    EdRaSex.setGeometry(112, 22, 110, 24);
    EdRaSex.SetText("18 00 00.000");
    SetupDialogNumber(EdDec, -90, 90, 45, 1);
    EdDec.setGeometry(226, 22, 100, 24);
    EdDecSex.setGeometry(330, 22, 102, 24);
    EdDecSex.SetText("+45 00 00.00");
    EdCatAst.setGeometry(8, 52, 100, 24);
    ButCatAst.SetText("...");
    ButCatAst.setGeometry(110, 52, 28, 24);
    EdInst.setGeometry(150, 52, 60, 24);
    EdInst.SetText("CCD");
    CBAstRms.SetText("rms RA DEC");
    CBAstRms.setGeometry(8, 82, 110, 22);
    SetupDialogNumber(EdAstRms, 0, 99, 0.25, 2);
    EdAstRms.setGeometry(120, 80, 80, 24);
    GroupName.setTitle(AdesText("Name"));
    GroupName.setGeometry(8, 188, 440, 56);
    ButProv.setText("provID");
    ButProv.setGeometry(8, 24, 70, 22);
    ButProv.setChecked(true);
    EdProv.setGeometry(80, 22, 130, 24);
    EdProv.SetText("2024 AB123");
    ButPerm.setText("permID");
    ButPerm.setGeometry(226, 24, 70, 22);
    EdPerm.setGeometry(300, 22, 130, 24);
    EdPerm.SetText("123456");
    GroupPhotometry.setTitle(AdesText("Photometry"));
    GroupPhotometry.setGeometry(8, 250, 440, 112);
    CBPhotometry.SetText(AdesText("Enable"));
    CBPhotometry.setGeometry(8, 22, 80, 22);
    SetupDialogNumber(EdMag, -40, 40, 20, 1);
    EdMag.setGeometry(90, 20, 70, 24);
    EdBand.setGeometry(166, 20, 40, 24);
    EdBand.SetText("V");
    CBPhotCat.SetText(AdesText("Catalog"));
    CBPhotCat.setGeometry(220, 22, 80, 22);
    EdCatPhot.setGeometry(300, 20, 100, 24);
    EdCatPhot.SetText("Gaia2");
    ButCatPhot.SetText("...");
    ButCatPhot.setGeometry(404, 20, 28, 24);
    CBPhotRms.SetText("rms Mag");
    CBPhotRms.setGeometry(8, 52, 80, 22);
    SetupDialogNumber(EdPhotRms, 0.01, 9.99, 0.1, 2);
    EdPhotRms.setGeometry(90, 50, 70, 24);
    CBPhotRadius.SetText(AdesText("Aperture"));
    CBPhotRadius.setGeometry(220, 52, 80, 22);
    SetupDialogNumber(EdRadius, 0, 99, 0, 1);
    EdRadius.setGeometry(300, 50, 70, 24);
    EdRadius.setToolTip(AdesText("Radius"));
    CBPhotSN.SetText("Log S/N");
    CBPhotSN.setGeometry(8, 82, 80, 22);
    SetupDialogNumber(EdLogSN, 0, 9.99, 0, 2);
    EdLogSN.setGeometry(90, 80, 70, 24);
    ButVarApe.SetText(AdesText("Variable aperture") + " ...");
    ButVarApe.setGeometry(8, 370, 160, 28);
    ButHelp.SetText(AdesText("Help"));
    ButHelp.setGeometry(188, 370, 80, 28);
    ButOK.SetText("OK");
    ButOK.setGeometry(278, 370, 80, 28);
    ButOK.SetDefault(true);
    ButCa.SetText(AdesText("Cancel"));
    ButCa.setGeometry(368, 370, 80, 28);
    ButCa.ModalResult = vcl::mrCancel;
    ButCa.Cancel = true;
    // The buttons end at 370 + 28 = 398, which leaves a margin of 8. This height is also where the
    // hidden group starts and what Expanded compares with.
    compactHeight_ = 406;
    setFixedSize(456, compactHeight_);
    GroupVarApe.setTitle(AdesText("Variable aperture") + " [" +
                         QString::fromStdString(Translate("Diameter")).toLower() + "]");
    GroupVarApe.setGeometry(8, compactHeight_, 440, 56);
    SetupDialogNumber(EdApeMin, 3, 50, 3, 0);
    EdApeMin.setGeometry(8, 22, 70, 24);
    SetupDialogNumber(EdApeMax, 4, 50, 11, 0);
    EdApeMax.setGeometry(90, 22, 70, 24);
    SetupDialogNumber(EdApeStep, 1, 2, 2, 0);
    EdApeStep.setGeometry(172, 22, 70, 24);
    // Outside the compact height and hidden as well, until ButVarApeClick shows it.
    GroupVarApe.setVisible(false);

    for (size_t i = 0; i < std::size(kAdesCatalogCodes); ++i) {
        // The form keeps the items in madeItems_, while the menu receives plain pointers. These
        // stay valid as the container grows, because only the owning pointers move, not the items.
        auto* item = madeItems_.emplace_back(std::make_unique<vcl::TMenuItem>(this)).get();
        item->SetCaption(QString::fromUtf8(kAdesCatalogNames[i]));
        item->SetHint(QString::fromUtf8(kAdesCatalogCodes[i]));
        // One menu serves both catalogue edits, so the target is looked up at the click and not
        // when the item is made. The index is captured by value since the loop variable is gone by
        // then.
        item->OnClick = [this, i](vcl::TComponent*) {
            if (catalogTarget_ != nullptr) catalogTarget_->SetText(QString::fromUtf8(kAdesCatalogCodes[i]));
        };
        MenuCat.Items().Add(item);
    }
    auto* separator = madeItems_.emplace_back(std::make_unique<vcl::TMenuItem>(this)).get();
    // A caption of a single dash makes the item a separator line.
    separator->SetCaption("-");
    MenuCat.Items().Add(separator);
    auto* web = madeItems_.emplace_back(std::make_unique<vcl::TMenuItem>(this)).get();
    web->SetCaption(AdesText("Web site"));
    web->OnClick = [](vcl::TComponent*) { vcl::UiServices().OpenUrl(kAdesValuesUrl); };
    MenuCat.Items().Add(web);

    const TAtlasOptions& atlas = GlobalOptions.Atlas;
    // The saved catalogue codes replace the texts set during layout.
    EdCatAst.SetText(QString::fromStdString(atlas.MPCCatAst));
    EdCatPhot.SetText(QString::fromStdString(atlas.MPCCatPhot));
    // This record is only a carrier: the saved flags are unpacked into it so that five check boxes
    // can be set. The photometry box is not among them and starts checked.
    TAdesValues flags;
    SetAdesFlags(flags, atlas.MPCFlags);
    CBAstRms.SetChecked(flags.HasAstRms);
    CBPhotCat.SetChecked(flags.HasPhotCat);
    CBPhotRms.SetChecked(flags.HasPhotRms);
    CBPhotRadius.SetChecked(flags.HasPhotRadius);
    CBPhotSN.SetChecked(flags.HasLogSN);
    CBPhotometry.SetChecked(true);

    // Connected after the boxes have their saved state. The enabling for that state is done by
    // FormShow.
    for (vcl::TCheckBox* box : {&CBAstRms, &CBPhotCat, &CBPhotRms, &CBPhotRadius, &CBPhotSN, &CBPhotometry})
        box->OnClick = [this](vcl::TComponent*) { UpdateEnabled(); };
    // One button of the pair is enough: toggled is sent both when it becomes checked and when it
    // loses the check, and UpdateEnabled reads only this one.
    connect(&ButProv, &QRadioButton::toggled, this, [this](bool) { UpdateEnabled(); });
    EdMag.OnChange = [this](vcl::TComponent*) { UpdateMagColour(); };
    BindCoordinateEdits(EdRa, EdRaSex, EdDec, EdDecSex);
    ButCatAst.OnClick = [this](vcl::TComponent*) { OpenCatalogMenu(EdCatAst, ButCatAst); };
    ButCatPhot.OnClick = [this](vcl::TComponent*) { OpenCatalogMenu(EdCatPhot, ButCatPhot); };
    ButVarApe.OnClick = [this](vcl::TComponent*) { ButVarApeClick(); };
    ButHelp.OnClick = [](vcl::TComponent*) { ShowHelpContext(kAdesHelpTopic); };
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
}

// Opens the shared menu under a button for one edit. The timer is started after Popup returns, so
// a click 150 ms later is swallowed and one 500 ms later opens the menu. Before the first use the
// timer is not valid, and the click passes.
void TFormMPCAdes::OpenCatalogMenu(vcl::TEdit& target, vcl::TButton& button)
{
    // The click that closed the menu must not open it again.
    if (menuClosed_.isValid() && menuClosed_.elapsed() < kMenuReopenMs) return;
    // Must be set before the popup, because the item handlers write into this edit.
    catalogTarget_ = &target;
    // The button's lower left corner in screen coordinates, so the menu hangs below it.
    const QPoint at = button.mapToGlobal(QPoint(0, button.height()));
    MenuCat.Popup(at.x(), at.y());
    menuClosed_.start();
}

void TFormMPCAdes::FormShow()
{
    UpdateEnabled();
    // Each showing of the dialog gets its own single warning about the designation.
    designationTested_ = false;
}

void TFormMPCAdes::UpdateEnabled()
{
    // Exactly one of the two designation edits is usable at a time.
    const bool prov = ButProv.isChecked();
    EdProv.SetEnabled(prov);
    EdPerm.SetEnabled(!prov);
    EdAstRms.SetEnabled(CBAstRms.Checked());
    // Photometry is the master switch: an optional edit needs both it and its own box. The boxes
    // keep their checks while disabled, so turning photometry on again brings back the former
    // choice. The astrometric rms does not depend on it.
    const bool photometry = CBPhotometry.Checked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{&EdMag, &EdBand, &CBPhotCat, &CBPhotRms, &CBPhotRadius, &CBPhotSN})
        w->setEnabled(photometry);
    EdCatPhot.SetEnabled(photometry && CBPhotCat.Checked());
    ButCatPhot.SetEnabled(photometry && CBPhotCat.Checked());
    EdPhotRms.SetEnabled(photometry && CBPhotRms.Checked());
    EdRadius.SetEnabled(photometry && CBPhotRadius.Checked());
    EdLogSN.SetEnabled(photometry && CBPhotSN.Checked());
}

void TFormMPCAdes::UpdateMagColour()
{
    // Blue marks a magnitude that the user has moved away from the measured one. The tolerance is
    // half of the third decimal: 15.235 against a measured 15.234 differs by 0.001 and is
    // coloured. A stored 0 means there is no measurement to compare with.
    const bool differs = measuredMag_ > 0 && std::fabs(EdMag.GetValue() - measuredMag_) > 0.0005;
    EdMag.setStyleSheet(differs ? "color: blue" : "");
}

void TFormMPCAdes::SetAstrometry(const TAdesAstrometry& a)
{
    const bool has = a.HasCoordinates;
    EdRa.SetValue(has ? a.Ra : 0.0);
    EdDec.SetValue(has ? a.Dec : 0.0);
    EdRadius.SetValue(has ? a.ApertureRadius : 0.0);
    const double snr = has ? a.SNR : 1.0;
    const double psnr = has ? a.PSNR : 20.0;
    EdLogSN.SetValue(AdesLogSN(snr));
    EdPhotRms.SetValue(AdesPhotometricRms(snr, psnr));
}

void TFormMPCAdes::SetMagnitude(bool hasMagnitude, double magnitude)
{
    if (hasMagnitude) {
        EdMag.SetValue(RoundToDecade(magnitude, -3));
        // Read back from the edit, not taken from the argument, so any adjustment the edit makes
        // to the number does not count as a change by the user.
        measuredMag_ = EdMag.GetValue();
    } else {
        measuredMag_ = 0.0;
        CBPhotometry.SetChecked(false);
    }
    // Needed even if setting the edit raised OnChange, because at that moment measuredMag_ still
    // held the previous measurement.
    UpdateMagColour();
    UpdateEnabled();
}

void TFormMPCAdes::SetObservationTime(double date)
{
    const TAdesTimeFields f = SplitAdesTime(DateTimeToJulian(date));
    EdYear.SetValue(f.Year);
    EdMonth.SetValue(f.Month);
    EdDay.SetValue(f.Day);
    EdH.SetValue(f.Hour);
    EdM.SetValue(f.Minute);
    EdS.SetValue(f.Second);
}

void TFormMPCAdes::SetAstrometricRms(double rms)
{
    EdAstRms.SetValue(RoundToDecade(rms, -2));
}

bool TFormMPCAdes::Expanded() const
{
    // The state is read from the window height, with no separate flag. The compact height of 406
    // is below the threshold of 416 and the expanded height is well above it.
    return height() > compactHeight_ + 10;
}

int32_t TFormMPCAdes::ApertureMinimum() const
{
    return EditWhole(EdApeMin);
}

int32_t TFormMPCAdes::ApertureMaximum() const
{
    return EditWhole(EdApeMax);
}

int32_t TFormMPCAdes::ApertureStep() const
{
    return EditWhole(EdApeStep);
}

TAdesValues TFormMPCAdes::Values() const
{
    // Every field is copied, whether or not its box is checked and its edit enabled. The Has
    // flags, Photometry and Provisional tell the reader of the record which ones count.
    TAdesValues v;
    v.Provisional = ButProv.isChecked();
    v.ProvID = EdProv.Text().toStdString();
    v.PermID = EdPerm.Text().toStdString();
    v.Mode = EdInst.Text().toStdString();
    // The parts are matched by position, from year to second. The second alone is read as a
    // fraction.
    v.ObsTime = AdesTimeToJulian({EditWhole(EdYear), EditWhole(EdMonth), EditWhole(EdDay), EditWhole(EdH),
                                  EditWhole(EdM), EditNumber(EdS)});
    v.Ra = EditNumber(EdRa);
    v.Dec = EditNumber(EdDec);
    v.HasAstRms = CBAstRms.Checked();
    v.AstRms = EditNumber(EdAstRms);
    v.CatAst = EdCatAst.Text().toStdString();
    v.Photometry = CBPhotometry.Checked();
    v.Mag = EditNumber(EdMag);
    v.HasPhotRms = CBPhotRms.Checked();
    v.PhotRms = EditNumber(EdPhotRms);
    v.Band = EdBand.Text().toStdString();
    v.HasPhotCat = CBPhotCat.Checked();
    v.CatPhot = EdCatPhot.Text().toStdString();
    v.HasPhotRadius = CBPhotRadius.Checked();
    v.Radius = EditNumber(EdRadius);
    v.HasLogSN = CBPhotSN.Checked();
    v.LogSN = EditNumber(EdLogSN);
    return v;
}

std::string TFormMPCAdes::BuildObservationLine(const std::string& code) const
{
    // The edits are read anew on each call, so the line shows their present content, including
    // changes made after the dialog was last shown.
    return AdesObservationLine(Values(), code);
}

std::string TFormMPCAdes::BuildHeaderLine() const
{
    return AdesHeaderLine(Values());
}

void TFormMPCAdes::ButOKClick()
{
    const TAdesValues v = Values();
    // The designation is tested at the first OK only. A mismatch beeps, moves the focus to the
    // edit concerned and keeps the dialog open, and pressing OK again accepts the text as it
    // stands. This lets the user insist on an unusual designation.
    if (!designationTested_) {
        designationTested_ = true;
        if (!AdesDesignationMatches(v.Provisional ? v.ProvID : v.PermID, v.Provisional)) {
            vcl::Beep();
            (v.Provisional ? EdProv : EdPerm).setFocus();
            return;
        }
    }
    EdRadius.setToolTip(QString());
    TAtlasOptions& atlas = GlobalOptions.Atlas;
    // Reached only on acceptance, so neither a cancelled dialog nor a refused first OK changes the
    // saved catalogues and flags.
    atlas.MPCCatAst = v.CatAst;
    atlas.MPCCatPhot = v.CatPhot;
    atlas.MPCFlags = AdesFlags(v);
    SetModalResult(vcl::mrOk);
}

void TFormMPCAdes::ButVarApeClick()
{
    // Decided before the resize, since Expanded looks at the current height.
    const bool expand = !Expanded();
    // With the date group 56 high this gives 406 + 56 + 4 = 466. It fits because the aperture
    // group has that same height, leaving 4 pixels below it.
    const int32_t tall = compactHeight_ + GroupDate.height() + 4;
    setFixedSize(width(), expand ? tall : compactHeight_);
    GroupVarApe.setVisible(expand);
}

} // namespace ov
