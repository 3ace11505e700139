/*
 * Edits the settings of the shared alignment engine and runs it on a pair of documents when OK is
 * clicked. The engine's Settings are the state that lasts: SettingsToControls fills the controls
 * from them and ControlsToSettings writes the controls back, so a handler that lets the engine
 * change settings first saves the controls and then reloads them. The checked method decides which
 * option group is shown and which edits are live. After the showing, the caller applies the
 * alignment or reads its results, which are forwarded from the engine.
 */
#include "dialogs/fAlign.h"

#include "app/HelpTopics.h"
#include "base/options/TOVOptions.h"
#include "dialogs/AlignEngine.h"
#include "documents/DocumentResolution.h"
#include "documents/uAstroDoc.h"
#include "tools/DialogControls.h"
#include "ui/RadioGroups.h"
#include "ui/Translate.h"
#include "vcl/LookControl.h"

namespace ov {

namespace {

constexpr int32_t kAlignHelpContext = 410;

QString AlignText(std::string_view text)
{
    return QString::fromStdString(Translate(text));
}

} // namespace

void InstallFormAlign()
{
    InstallDialogFactory<IFormAlign, TFormAlign>();
}

TFormAlign::TFormAlign(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    SetCaption("Align");
    HelpContext = kAlignHelpContext;
    constexpr int32_t kButtonHeight = 26;

    GBAlignMethod.SetText("Method");
    GBAlignMethod.setGeometry(8, 6, 250, 206);
    for (int32_t i = 0; i < kAlignMethodCount; ++i) {
        TMyRadButton& button = *MethodButton(i);
        // The caption's length is passed along with its data, so the text need not end in a null
        // character.
        button.SetText(
            QString::fromUtf8(kAlignMethodCaptions[static_cast<size_t>(i)].data(),
                              static_cast<int32_t>(kAlignMethodCaptions[static_cast<size_t>(i)].size())));
        button.Tag = i + 1;
        button.setGeometry(12, 22 + i * 25, 230, 20);
        button.OnClick = [this](vcl::TComponent*) { RGMethodClick(); };
    }
    RBMet1.SetChecked(true);

    GBOpt1.SetText("Options");
    GBOpt1.setGeometry(266, 6, 300, 206);
    LabRef1.SetText("Star_1: X,Y");
    LabRef1.setGeometry(10, 26, 90, 18);
    EdX1.setGeometry(104, 22, 80, 24);
    EdY1.setGeometry(190, 22, 80, 24);
    LabR1.SetText("Radius");
    LabR1.setGeometry(10, 56, 90, 18);
    EdR1.setGeometry(104, 52, 80, 24);
    LabRef2.SetText("Star_2: X,Y");
    LabRef2.setGeometry(10, 90, 90, 18);
    EdX2.setGeometry(104, 86, 80, 24);
    EdY2.setGeometry(190, 86, 80, 24);
    LabR2.SetText("Radius");
    LabR2.setGeometry(10, 120, 90, 18);
    EdR2.setGeometry(104, 116, 80, 24);
    // SettingsToControls later replaces MaxValue of these four edits with the engine's MaxX and
    // MaxY, so the range given here holds only until then.
    for (TNumEdit* edit : {&EdX1, &EdY1, &EdX2, &EdY2})
        SetUpNumEdit(*edit, 0, 19999, 1, 0, true, 0);
    SetUpNumEdit(EdR1, 8, 5000, 5, 50, true, 0);
    SetUpNumEdit(EdR2, 8, 5000, 5, 50, true, 0);
    CBStarShape.SetText("Verify star shape");
    CBStarShape.setGeometry(10, 150, 200, 20);
    CBStarShape.SetChecked(true);
    CBStarShape.OnClick = [this](vcl::TComponent*) { OrderLook(); };
    ButFromImage.SetText("Get from image");
    ButFromImage.setGeometry(10, 174, 140, kButtonHeight);
    ButFromImage.OnClick = [this](vcl::TComponent*) { ButFromImageClick(); };

    GBOpt2.SetText("Options");
    CBDistort.SetText("Distortions between images");
    CBDistort.setGeometry(10, 20, 190, 20);
    CBDistort.OnClick = [this](vcl::TComponent*) { OrderLook(); };
    CBOrder.AddItem("1° order");
    CBOrder.AddItem("2° order");
    CBOrder.AddItem("3° order");
    CBOrder.setGeometry(204, 18, 88, 24);
    CBCustom.SetText("Personalized settings");
    CBCustom.setGeometry(10, 46, 200, 20);
    CBCustom.SetChecked(true);
    CBCustom.OnClick = [this](vcl::TComponent*) { PersonalizedLook(); };
    LabStars.SetText("Stars");
    LabStars.setGeometry(10, 76, 120, 18);
    EdStars.setGeometry(190, 72, 70, 24);
    SetUpNumEdit(EdStars, 2, 100, 1, 30, true, 0);
    LabRo.setGeometry(10, 104, 170, 18);
    EdRotation.setGeometry(190, 100, 50, 24);
    SetUpNumEdit(EdRotation, 1, 180, 1, 45, true, 0);
    EdScale.setGeometry(242, 100, 40, 24);
    SetUpNumEdit(EdScale, 1, 50, 1, 45, true, 0);
    LabScale.SetText("%");
    LabScale.setGeometry(284, 104, 12, 18);
    LabAdu.SetText("ADU max.");
    LabAdu.setGeometry(10, 132, 120, 18);
    EdAdu.setGeometry(190, 128, 90, 24);
    SetUpNumEdit(EdAdu, 1, 1e12, 1000, 90000, false, 0);
    LabFW.SetText("FWHM min. / max.");
    LabFW.setGeometry(10, 160, 150, 18);
    EdFWMin.setGeometry(176, 156, 58, 24);
    SetUpNumEdit(EdFWMin, 1, 10, 0.2, 1.2, false, 1);
    EdFWMax.setGeometry(236, 156, 60, 24);
    SetUpNumEdit(EdFWMax, 2, 100, 0.5, 10.5, false, 1);
    CBLandscape.SetText("Ignore terrestrial landscape");
    CBLandscape.setGeometry(10, 182, 230, 20);

    CBLog.SetText("Create Log file");
    CBLog.setGeometry(12, 222, 200, 20);
    CBLog.SetVisible(false);
    ButHe.SetText("Help");
    ButHe.SetBitmapKind(TBitmapKind::bkHelp);
    ButHe.OnClick = [this](vcl::TComponent*) { ShowHelpContext(HelpContext); };
    ButHe.setGeometry(8, 250, 80, kButtonHeight);
    ButOK.SetText("OK");
    ButOK.SetDefault(true);
    // OK has no ModalResult of its own, unlike Cancel, because ButOKClick must be able to keep the
    // dialog open when the alignment fails.
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButOK.setGeometry(392, 250, 80, kButtonHeight);
    ButCa.SetText("Cancel");
    ButCa.Cancel = true;
    ButCa.ModalResult = vcl::mrCancel;
    ButCa.setGeometry(478, 250, 88, kButtonHeight);
    setFixedSize(574, 284);
}

// Maps a zero-based method index to its button. An index outside 0 to 6 is clamped, so -1 gives
// RBMet1 and 9 gives RBMet7 instead of reading past the array.
TMyRadButton* TFormAlign::MethodButton(int32_t index)
{
    TMyRadButton* buttons[kAlignMethodCount] = {&RBMet1, &RBMet2, &RBMet3, &RBMet4,
                                                &RBMet5, &RBMet6, &RBMet7};
    return buttons[std::clamp(index, 0, kAlignMethodCount - 1)];
}

// Clears the engine's previous transform and reference, then loads the saved options before
// SettingsToControls copies them to the controls. The other order would show the settings from
// before the load.
void TFormAlign::FormCreate()
{
    QKLang1.TranslateOwner();
    LabRo.SetText(AlignText("Rotation") + ", " + AlignText("Scale") + " max.");
    TAlignEngine& engine = GlobalAlign();
    engine.ResetTransform();
    engine.PolyOrder = 0;
    engine.FreeReference();
    engine.Settings.LoadOptions(GlobalOptions.Align);
    engine.KeepPositions = false;
    SettingsToControls();
    // The star-pattern options share the place of the position options.
    GBOpt2.setGeometry(GBOpt1.geometry());
    PrepareLook(true, true);
}

// Needs Settings.Method as a zero-based index. The two closing calls bring the enabled and visible
// states in line with the values just set, whether or not setting a box from code raises its
// click.
void TFormAlign::SettingsToControls()
{
    const TAlignSettings& s = GlobalAlign().Settings;
    MethodButton(s.Method)->SetChecked(true);
    // The limits go in before the values, so that each position meets the range of these settings
    // and not an earlier one.
    EdX1.MaxValue = EdX2.MaxValue = s.MaxX;
    EdY1.MaxValue = EdY2.MaxValue = s.MaxY;
    EdX1.SetValue(s.X1);
    EdY1.SetValue(s.Y1);
    EdX2.SetValue(s.X2);
    EdY2.SetValue(s.Y2);
    EdR1.SetValue(s.R1);
    EdR2.SetValue(s.R2);
    CBStarShape.SetChecked(s.StarShape);
    CBDistort.SetChecked(s.Distort);
    CBOrder.SetItemIndex(s.OrderIndex);
    CBCustom.SetChecked(s.Custom);
    EdStars.SetValue(s.Stars);
    EdRotation.SetValue(s.Rotation);
    EdScale.SetValue(s.Scale);
    EdAdu.SetValue(s.Adu);
    EdFWMin.SetValue(s.FWMin);
    EdFWMax.SetValue(s.FWMax);
    CBLandscape.SetChecked(s.Landscape);
    CBLog.SetChecked(s.Log);
    PersonalizedLook();
    RGMethodClick();
}

void TFormAlign::ControlsToSettings()
{
    TAlignSettings& s = GlobalAlign().Settings;
    s.Method = GetMethodIndex();
    // Both X edits were given the same MaxValue, and so were both Y edits, so reading the first of
    // each pair is enough.
    s.MaxX = static_cast<int32_t>(EdX1.MaxValue);
    s.MaxY = static_cast<int32_t>(EdY1.MaxValue);
    // Position indexes 0 to 3 stand for X1, Y1, X2 and Y2, and radius indexes 0 and 1 for the
    // first and second radius.
    s.SetPosition(0, EdX1.GetIntValue());
    s.SetPosition(1, EdY1.GetIntValue());
    s.SetPosition(2, EdX2.GetIntValue());
    s.SetPosition(3, EdY2.GetIntValue());
    s.SetRadius(0, EdR1.GetIntValue());
    s.SetRadius(1, EdR2.GetIntValue());
    s.StarShape = CBStarShape.Checked();
    s.Distort = CBDistort.Checked();
    // A combo box without a selection reports -1, which is stored as 0, the first entry.
    s.SetOrderIndex(std::max(CBOrder.ItemIndex(), 0));
    s.Custom = CBCustom.Checked();
    s.SetStars(EdStars.GetIntValue());
    s.SetRotation(EdRotation.GetIntValue());
    s.SetScale(EdScale.GetIntValue());
    s.SetAdu(EdAdu.GetValue());
    s.SetFWMin(EdFWMin.GetValue());
    s.SetFWMax(EdFWMax.GetValue());
    s.Landscape = CBLandscape.Checked();
    s.Log = CBLog.Checked();
}

// A negative group value becomes 0, so the first method stands in and Settings.Method never gets a
// negative index from here.
int32_t TFormAlign::GetMethodIndex() const
{
    return std::max(GetRadioGroupValue(GBAlignMethod, 1), 0);
}

void TFormAlign::PersonalizedLook()
{
    vcl::SetControlsEnabledLook({&EdStars, &EdRotation, &EdScale, &EdAdu, &EdFWMin, &EdFWMax, &LabStars,
                                 &LabRo, &LabScale, &LabAdu, &LabFW},
                                CBCustom.Checked());
}

// Depends on both the distortion box and the method, so it has to run after a change of either
// one.
void TFormAlign::OrderLook()
{
    vcl::SetControlEnabledLook(CBOrder, CBDistort.Checked() && RBMet2.Checked());
}

// Fits the controls to the checked method. With one star, the first position and radius are live
// and the star shape box is visible; with two stars, the second position and radius are live too;
// with correlation, both points are live but neither radius. It changes no settings, so it can be
// repeated at will.
void TFormAlign::RGMethodClick()
{
    const int32_t m = GetMethodIndex();
    CBDistort.SetEnabled(m == kAlignStarPattern);
    CBLandscape.SetEnabled(m == kAlignStarPattern);
    OrderLook();
    ButFromImage.SetVisible(m != kAlignPlanet);
    const bool starPattern = m == kAlignStarShift || m == kAlignStarPattern;
    GBOpt2.SetVisible(starPattern);
    GBOpt1.SetVisible(!starPattern);
    if (starPattern)
        GBOpt2.raise();
    else
        GBOpt1.raise();
    // Methods matched by no branch keep the former label texts; for them the position labels and
    // edits are disabled below.
    if (m == kAlignOneStar || m == kAlignTwoStars) {
        LabRef1.SetText(AlignText("Star") + " 1: X,Y");
        LabRef2.SetText(AlignText("Star") + " 2: X,Y");
    } else if (m == kAlignCorrelation) {
        LabRef1.SetText(AlignText("Point") + " 1: X,Y");
        LabRef2.SetText(AlignText("Point") + " 2: X,Y");
    } else if (m == kAlignSpectrum) {
        LabRef1.SetText(AlignText("Rectangle") + ": X1,Y1");
        LabRef2.SetText(AlignText("Rectangle") + ": X2,Y2");
    }
    const bool first =
        m == kAlignOneStar || m == kAlignTwoStars || m == kAlignCorrelation || m == kAlignSpectrum;
    const bool second = m == kAlignTwoStars || m == kAlignCorrelation || m == kAlignSpectrum;
    vcl::SetControlsEnabledLook({&LabRef1, &EdX1, &EdY1}, first);
    vcl::SetControlsEnabledLook({&LabRef2, &EdX2, &EdY2}, second);
    vcl::SetControlsEnabledLook({&LabR1, &EdR1}, m == kAlignOneStar || m == kAlignTwoStars);
    vcl::SetControlsEnabledLook({&LabR2, &EdR2}, m == kAlignTwoStars);
    CBStarShape.SetVisible(m == kAlignOneStar || m == kAlignTwoStars);
}

// Saves the controls before the engine works out the positions to show, because the reload by
// SettingsToControls would otherwise replace choices held only in the controls.
void TFormAlign::FormShow()
{
    PersonalizedLook();
    RGMethodClick();
    ControlsToSettings();
    TAlignEngine& engine = GlobalAlign();
    engine.PositionsForShowing();
    SettingsToControls();
    const TAstroDocument* active = ActiveDocument();
    ButFromImage.SetEnabled(active != nullptr && active->HasPoints());
}

void TFormAlign::FormClose(vcl::TCloseAction&)
{
    // The controls keep the user's choices for the next showing and for the
    // engine's runs without the dialog.
    ControlsToSettings();
}

// Borrows the engine's document pair: the active image serves as both target and reference while
// the positions are taken, then the former pair is put back. Saving the controls first keeps edits
// not yet stored from being lost in the final reload.
void TFormAlign::ButFromImageClick()
{
    TAlignEngine& engine = GlobalAlign();
    TAstroDocument* target = engine.TargetDoc();
    TAstroDocument* reference = engine.ReferenceDoc();
    TAstroDocument* active = ActiveDocument();
    ControlsToSettings();
    engine.SetTargetDoc(active);
    engine.SetReferenceDoc(active);
    engine.TakePositionsFromDocuments();
    engine.SetTargetDoc(target);
    engine.SetReferenceDoc(reference);
    SettingsToControls();
}

// Stores the options before aligning, so they are kept even when the alignment fails and the
// dialog stays open for another try. With no target document set, nothing is aligned and the
// dialog closes with mrOk.
void TFormAlign::ButOKClick()
{
    ControlsToSettings();
    TAlignEngine& engine = GlobalAlign();
    engine.Settings.StoreOptions(GlobalOptions.Align);
    if (engine.TargetDoc() != nullptr && !engine.AlignDocumentPair()) return;
    GlobalOptions.Align.LogFile = CBLog.Checked();
    SetModalResult(vcl::mrOk);
}

void TFormAlign::ForgetDocuments()
{
    GlobalAlign().SetTargetDoc(nullptr);
    GlobalAlign().SetReferenceDoc(nullptr);
}

void TFormAlign::SetBatchMode(bool on, const std::string&)
{
    CBLog.SetVisible(on);
    SetCaption(AlignText(on ? "Align all images" : "Align"));
}

void TFormAlign::SetPair(TAstroDocument* document, TAstroDocument* reference)
{
    GlobalAlign().SetTargetDoc(document);
    GlobalAlign().SetReferenceDoc(reference);
}

bool TFormAlign::AlignDocumentPair()
{
    return GlobalAlign().AlignDocumentPair();
}

// Uses the engine's current transform, so a successful alignment has to come first. The document
// must hold an image, because the pointer is dereferenced.
void TFormAlign::ApplyAlignment(TAstroDocument& document)
{
    GlobalAlign().ApplyAlignment(*document.Image, document.GetUndoImage(), 0.0f, 0.0f, false);
}

// Counts from 1 like the button tags: stored index 0 gives 1 and index 6 gives 7.
int32_t TFormAlign::Method() const
{
    return GlobalAlign().Settings.Method + 1;
}

// The engine's array has nine entries and the first is left out: all[1] becomes values[0] and
// all[8] becomes values[7], which fills the result exactly.
std::array<double, 8> TFormAlign::Parameters() const
{
    const std::array<double, 9> all = GlobalAlign().GetParameters();
    std::array<double, 8> values;
    std::copy(all.begin() + 1, all.end(), values.begin());
    return values;
}

std::string TFormAlign::ResultText(int32_t width, int32_t height) const
{
    return GlobalAlign().GetResultText(width, height);
}

} // namespace ov
