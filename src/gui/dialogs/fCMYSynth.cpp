/*
 * Runs the CMY demosaic dialog, in which the user compares a grid measured from the image with the
 * grid that the chosen method and offset should give. Changes to the method or offset pass through
 * ControlsToSettings into settings_, from which the expected grid DG2 is painted; DG1 paints
 * CellLevels, which Execute measures. FormCreate restores the controls from the autosaver and
 * ButOkClick stores them. The object names and tags given in the constructor tie the controls to
 * that store, so they must be in place before the restore.
 */
#include "dialogs/fCMYSynth.h"

#include "base/AutosaverForms.h"
#include "base/image/TAImage.h"
#include "base/options/TAutosaver.h"
#include "documents/uAstroDoc.h"
#include "tools/DialogControls.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"
#include "vcl/FormRegistry.h"
#include "vcl/SystemColors.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kCmyHelpContext = 926;

// Puts the same byte into all three colour channels, so their order does not matter. A level of
// 128 gives 0x808080, and one of 300 is first limited to 255, which gives white.
vcl::TColor CmyGrey(int32_t level)
{
    const auto g = static_cast<vcl::TColor>(std::clamp(level, 0, 255));
    return g | (g << 8) | (g << 16);
}

} // namespace

void TCmyCellGrid::Paint()
{
    vcl::TCanvas& canvas = Canvas();
    // The 6 and 8 leave room for the outer margin and for the gap of 1 between cells. A grid of 70
    // x 100 gets cells of 32 x 23, with columns starting at 2 and 35 and rows at 2, 26, 50 and 74.
    const int32_t cellW = (width() - 6) / 2, cellH = (height() - 8) / 4;
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            // A grid without a Level callback is painted like one whose levels are all unknown, in
            // the button face colour.
            const int32_t level = Level ? Level(c, r) : -1;
            canvas.Brush.Color = level < 0 ? vcl::clBtnFace : CmyGrey(level);
            const int32_t left = 2 + c * (cellW + 1), top = 2 + r * (cellH + 1);
            canvas.FillRect({left, top, left + cellW, top + cellH});
        }
}

void InstallFormCMYSynth()
{
    InstallDialogFactory<IFormCMYSynth, TFormCMYSynth>();
}

IFormCMYSynth* CreateFormCMYSynth()
{
    return vcl::TFormFactory<IFormCMYSynth>::Ensure();
}

TFormCMYSynth::TFormCMYSynth(QWidget* parent) : TForm(parent)
{
    // The views are not taken to be null-terminated, so the length is passed along with the data.
    setObjectName(QString::fromUtf8(kCmyFormName.data(), static_cast<qsizetype>(kCmyFormName.size())));
    KeyPreview = true;
    SetCaption("CMY demosaic");
    HelpContext = kCmyHelpContext;

    RGMethod.setGeometry(8, 6, 260, 130);
    TMyRadButton* methods[] = {&RB1x1, &RB1x1filt, &RB2x2};
    for (int32_t m = 0; m < kCmyMethodCount; ++m) {
        TMyRadButton& button = *methods[m];
        const std::string_view caption = kCmyMethodCaptions[static_cast<size_t>(m)];
        button.SetText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
        const std::string_view name = kCmyMethodControls[static_cast<size_t>(m)];
        button.setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        // The tag marks the button for the control-state store and is the same for all three, so
        // it cannot also carry the method number.
        button.Tag = AutosaveTag;
        button.setGeometry(10, 22 + m * 24, 110, 20);
        button.OnClick = [this](vcl::TComponent*) { RGModeClick(); };
    }
    RB1x1.SetChecked(true);
    EdX.setGeometry(10, 98, 50, 24);
    EdY.setGeometry(66, 98, 50, 24);
    SetUpNumEdit(EdX, 0, 1, 1, 0, true, 0);
    SetUpNumEdit(EdY, 0, 3, 1, 0, true, 0);
    EdX.OnChange = EdY.OnChange = [this](vcl::TComponent*) {
        // DG2 paints from settings_ and not from the edits, so the settings must be refreshed
        // before the repaint.
        ControlsToSettings();
        DG2.Repaint();
    };
    DG2.setGeometry(170, 20, 70, 100);
    DG2.Level = [this](int32_t c, int32_t r) {
        return CmyExpectedLevel(settings_.Method, c, r, settings_.X, settings_.Y);
    };

    GroupBox1.SetText("Image");
    GroupBox1.setGeometry(276, 6, 90, 130);
    DG1.setGeometry(10, 20, 70, 100);
    DG1.Level = [this](int32_t c, int32_t r) { return CmyImageCellLevel(CellLevels, c, r); };

    RGLum.SetText("Luminance");
    RGLum.setGeometry(8, 142, 180, 130);
    GBColor.SetText("Chrominance");
    GBColor.setGeometry(194, 142, 172, 130);
    const std::pair<TMyChkBox*, const char*> boxes[] = {
        {&CbHp, "High pass"}, {&CBDeint, "Deinterlace"},     {&CBVisu, "Adjust visualization"},
        {&CBLP, "Low pass"},  {&CBBalance, "Color balance"}, {&CBCurves, "Color curves"}};
    int32_t index = 0;
    for (const auto& [box, caption] : boxes) {
        box->SetText(caption);
        // The first three boxes belong to the luminance group and the last three to the
        // chrominance group. The remainder restarts the rows at 20, 44 and 68 for the second
        // group.
        box->setGeometry(10, 20 + (index % 3) * 24, 160, 20);
        ++index;
    }
    LabHot.setGeometry(10, 98, 90, 18);
    EdHot.setGeometry(104, 94, 66, 24);
    SetUpNumEdit(EdHot, 0, 100, 10, 0, false, 0);
    LabAntiAlias.SetText("Anti-alias %");
    LabAntiAlias.setGeometry(10, 98, 90, 18);
    EdAntiAlias.setGeometry(100, 94, 62, 24);
    EdAntiAlias.setToolTip("Reduce artifacts around edges");
    SetUpNumEdit(EdAntiAlias, 0, 100, 0.5, 40, true, 0);
    EdAntiAlias.SetValue(40);
    // These names identify the controls in the store. Renaming one would part it from the state
    // already saved under the old name.
    const std::pair<vcl::TComponent*, const char*> stored[] = {
        {&EdX, "EdX"},           {&EdY, "EdY"},
        {&CbHp, "CbHp"},         {&CBDeint, "CBDeint"},
        {&CBVisu, "CBVisu"},     {&EdHot, "EdHot"},
        {&CBLP, "CBLP"},         {&CBBalance, "CBBalance"},
        {&CBCurves, "CBCurves"}, {&EdAntiAlias, "EdAntiAlias"}};
    for (const auto& [component, name] : stored) {
        component->Tag = AutosaveTag;
        // The component type is cast across to its QObject side. As a cast to a reference it
        // throws std::bad_cast for a component that is not a QObject, so entries added to the
        // table must be one.
        dynamic_cast<QObject&>(*component).setObjectName(name);
    }
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    PlaceDialogButtons(*this, ButOk, ButCa, ButHe, 280, 374);
}

void TFormCMYSynth::FormCreate()
{
    QKLang1.TranslateOwner();
    // The restore comes before ControlsToSettings so that settings_ starts from the saved state
    // and not from the constructor's defaults.
    RestoreForm(GlobalAutosaver, *this);
    RGMethod.SetText(QString::fromStdString(Translate("Binning") + ",  " + Translate("XY Offset") + " ?"));
    LabHot.SetText(QString::fromStdString(Translate("Hot pixels") + " %"));
    ControlsToSettings();
    PrepareLook(true, true);
}

void TFormCMYSynth::ControlsToSettings()
{
    // The buttons carry the store's tag, so the checked one is asked directly.
    settings_.Method = RB2x2.Checked() ? kCmy2x2 : RB1x1filt.Checked() ? kCmy1x1Filtered : kCmy1x1;
    settings_.X = EdX.GetIntValue();
    settings_.Y = EdY.GetIntValue();
    settings_.HighPass = CbHp.Checked();
    settings_.Deinterlace = CBDeint.Checked();
    settings_.AdjustVisu = CBVisu.Checked();
    settings_.Hot = EdHot.GetValue();
    settings_.LowPass = CBLP.Checked();
    settings_.Balance = CBBalance.Checked();
    settings_.Curves = CBCurves.Checked();
    settings_.AntiAlias = EdAntiAlias.GetValue();
}

void TFormCMYSynth::RGModeClick()
{
    ControlsToSettings();
    // The limit for Y is taken from settings_, so the controls are read first. The edit gets the
    // new maximum and a larger value is brought down to it: with a limit of 1, a Y of 3 becomes 1.
    EdY.MaxValue = settings_.MaxY();
    if (EdY.GetIntValue() > settings_.MaxY()) EdY.SetValue(settings_.MaxY());
    settings_.SetMethod(settings_.Method);
    DG2.Repaint();
}

vcl::TModalResult TFormCMYSynth::Execute(TAstroDocument* document)
{
    // Clears the levels of an earlier image, so that a run without a document shows no measured
    // greys. A document that is passed must have its Image and Main set, as both are dereferenced
    // unchecked.
    CellLevels.fill(-1.0f);
    if (document != nullptr) CellLevels = CmyMeasureCellLevels(*document->Image->Main);
    // Applies the limits and the expected grid to the restored controls, which may have been set
    // without a click.
    RGModeClick();
    DG1.Repaint();
    return ShowModal();
}

void TFormCMYSynth::ButOkClick()
{
    ControlsToSettings();
    // The state is stored on OK alone, so leaving by Cancel keeps what was saved before.
    StoreForm(GlobalAutosaver, *this);
    SetModalResult(vcl::mrOk);
}

} // namespace ov
