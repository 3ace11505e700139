/*
 * Lets the user edit the guide options in a dialog, and exchange them with ".gud" files. The
 * controls are the working copy: they are filled from the global options at creation, and the
 * options change only on OK. Field tables link control names to members of the values, so reading,
 * filling and limiting the controls are loops over these tables, and the constructor must give the
 * controls exactly those names. Opening a file, restoring defaults and changing a mode all work on
 * the controls, and the fields are then recoloured to show which ones the modes use.
 */
#include "devicewindows/GUIFormOptGuide.h"

#include "base/AutosaverForms.h"
#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "devicewindows/DialogLayout.h"
#include "devicewindows/fGUITelescope.h"
#include "tools/DialogControls.h"
#include "vcl/ControlColors.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

#include <QMouseEvent>

#include <memory>
#include <string_view>
#include <tuple>

namespace ov {

namespace {

constexpr int32_t kOptGuideHelpContext = 1106;
constexpr int32_t kOptGuideRow = 26;
constexpr int32_t kOptGuideGroupWidth = 300;
constexpr const char* kGuideFileFilter = "Autoguide options, *.gud|*.gud";

// The top of row Row inside a group box.
int32_t OptGuideRowTop(int32_t row)
{
    // Row 0 starts 20 pixels down, and row 3 at 20 + 3 * 26 = 98.
    return 20 + row * kOptGuideRow;
}

// Finds a control by its object name. The search goes through the group boxes too, since findChild
// is recursive. T must be the control's real type, and PlaceKept must have named it before the
// first call.
template <class T> T& OptGuideControl(TFormGUIOptGuide& form, std::string_view name)
{
    auto* control = form.findChild<T*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    // Every field of the values has its control: the names are set at creation.
    Q_ASSERT(control != nullptr);
    return *control;
}

// Places a control whose value the store and the ".gud" files keep, under
// Name (the name the field tables use).
void PlaceKept(QWidget& control, const char* name, const char* caption, int32_t x, int32_t y, int32_t w,
               int32_t h = 22)
{
    // The name is a key, not a label: the field tables find the control by it, so a changed name
    // must change there as well.
    control.setObjectName(name);
    // A cast to a reference throws std::bad_cast when it fails, so only controls that are also a
    // TComponent may be passed.
    dynamic_cast<vcl::TComponent&>(control).Tag = AutosaveTag;
    PlaceControl(control, caption, x, y, w, h);
}

void SetFieldColor(QWidget& field, bool active)
{
    vcl::SetControlColor(field, active ? vcl::clWindow : vcl::clBtnFace);
}

} // namespace

TFormGUIOptGuide::TFormGUIOptGuide(QWidget* parent) : TForm(parent)
{
    setObjectName(QString::fromUtf8(kGuideOptionsFormName.data(),
                                    static_cast<qsizetype>(kGuideOptionsFormName.size())));
    SetCaption("Calibration and Options");
    HelpContext = kOptGuideHelpContext;

    // --- "Calibration" ---
    GBCalibration.SetText("Calibration");
    // Seven rows, 0 to 6, and a margin of 6: the height is 20 + 7 * 26 + 6 = 208, so the group
    // ends at 216.
    GBCalibration.setGeometry(8, 8, 260, OptGuideRowTop(7) + 6);
    // The angle has no inversion box; its null pointer makes the loop skip that column.
    const std::tuple<const char*, TNumEdit*, const char*, vcl::TCheckBox*, const char*> setup1[] = {
        {"RA", &EdX1, "EdX1", &CbInvX1, "CbInvX1"},
        {"DEC", &EdY1, "EdY1", &CbInvY1, "CbInvY1"},
        {"Angle", &EdAngle1, "EdAngle1", nullptr, nullptr}};
    int32_t row = 0;
    for (const auto& [caption, edit, editName, invert, invertName] : setup1) {
        AddLabelAt(&GBCalibration, caption, 10, OptGuideRowTop(row), 60);
        PlaceKept(*edit, editName, nullptr, 80, OptGuideRowTop(row), 80);
        if (invert) PlaceKept(*invert, invertName, "Inv.", 170, OptGuideRowTop(row), 70, 20);
        ++row;
    }
    AddLabelAt(&GBCalibration, "Calibration pulse (ms)", 10, OptGuideRowTop(3), 140);
    PlaceKept(EdCalibPulse, "EdCalibPulse", nullptr, 160, OptGuideRowTop(3), 80);
    PlaceKept(CBCalibOnlyRA, "CBCalibOnlyRA", "Calibrate only in RA", 10, OptGuideRowTop(4), 230, 20);
    AddLabelAt(&GBCalibration, "Declination", 10, OptGuideRowTop(5), 140);
    PlaceKept(EdCalibDec, "EdCalibDec", nullptr, 160, OptGuideRowTop(5), 80);
    AddLabelAt(&GBCalibration, "Side of pier", 10, OptGuideRowTop(6), 140);
    PlaceKept(CBCalibSidePier, "CBCalibSidePier", nullptr, 160, OptGuideRowTop(6), 80);
    // The order of the items matters: the values keep the index of the chosen item, not its text.
    for (const char* side : {"None", "East", "West"})
        CBCalibSidePier.AddItem(side);

    // --- "DEC", below it ---
    GBDEC.SetText("DEC");
    // Starts at 20 + 7 * 26 + 22 = 224, 8 pixels below the calibration group. A row added above
    // must change both formulas.
    GBDEC.setGeometry(8, OptGuideRowTop(7) + 22, 260, OptGuideRowTop(5) + 6);
    AddLabelAt(&GBDEC, "Don't guide <", 10, OptGuideRowTop(0), 90);
    PlaceKept(EDMinDriftY, "EDMinDriftY", nullptr, 104, OptGuideRowTop(0), 70);
    AddLabelAt(&GBDEC, "pixels", 180, OptGuideRowTop(0), 60);
    AddLabelAt(&GBDEC, "Correction", 10, OptGuideRowTop(1), 90);
    PlaceKept(EdCorrDE, "EdCorrDE", nullptr, 104, OptGuideRowTop(1), 70);
    AddLabelAt(&GBDEC, "%", 180, OptGuideRowTop(1), 30);
    AddLabelAt(&GBDEC, "Backlash (s)", 10, OptGuideRowTop(2), 90);
    PlaceKept(EdBacklash, "EdBacklash", nullptr, 104, OptGuideRowTop(2), 70);
    PlaceKept(CBAutoBacklash, "CBAutoBacklash", "Adaptive", 180, OptGuideRowTop(2), 76, 20);
    PlaceKept(CBNorth, "CBNorth", "Pulse North", 10, OptGuideRowTop(3), 110, 20);
    PlaceKept(CBSouth, "CBSouth", "Pulse South", 130, OptGuideRowTop(3), 110, 20);
    PlaceControl(ButDefDEC, "Default values", 10, OptGuideRowTop(4), 120, 22);

    // --- "Options" and "RA", right of them ---
    const int32_t right = 276;
    GBOptions.SetText("Options");
    GBOptions.setGeometry(right, 8, kOptGuideGroupWidth, OptGuideRowTop(5) + 6);
    const std::tuple<const char*, TNumEdit*, const char*, const char*> limits[] = {
        {"Star lost at", &EDMaxDrift, "EDMaxDrift", "pixels"},
        {"Maximum pulse", &EdMaxPulse, "EdMaxPulse", "ms"},
        {"Pause after pulse", &EdPausePulse, "EdPausePulse", "ms"}};
    row = 0;
    for (const auto& [caption, edit, name, unit] : limits) {
        AddLabelAt(&GBOptions, caption, 10, OptGuideRowTop(row), 120);
        PlaceKept(*edit, name, nullptr, 134, OptGuideRowTop(row), 80);
        AddLabelAt(&GBOptions, unit, 220, OptGuideRowTop(row), 60);
        ++row;
    }
    PlaceKept(CbBadSeeing, "CbBadSeeing", "Bad seeing guide", 10, OptGuideRowTop(3), 140, 20);
    PlaceKept(CbAltAz, "CbAltAz", "Dual axis guide", 156, OptGuideRowTop(3), 136, 20);
    PlaceControl(ButDefOptions, "Default values", 10, OptGuideRowTop(4), 120, 22);

    GBRA.SetText("RA");
    // Starts at 150 + 22 = 172, 8 pixels below "Options", which ends at 8 + 156 = 164.
    GBRA.setGeometry(right, OptGuideRowTop(5) + 22, kOptGuideGroupWidth, OptGuideRowTop(5) + 6);
    AddLabelAt(&GBRA, "Don't guide <", 10, OptGuideRowTop(0), 90);
    PlaceKept(EDMinDriftX, "EDMinDriftX", nullptr, 104, OptGuideRowTop(0), 70);
    AddLabelAt(&GBRA, "pixels", 180, OptGuideRowTop(0), 60);
    AddLabelAt(&GBRA, "Correction", 10, OptGuideRowTop(1), 90);
    PlaceKept(CBCorrRAMode, "CBCorrRAMode", nullptr, 104, OptGuideRowTop(1), 150);
    // As with the side of pier, the stored value is the item's index, so new modes may not be put
    // between these.
    for (const char* mode : {"Adaptive", "User defined", "User + Cos(dec)"})
        CBCorrRAMode.AddItem(mode);
    AddLabelAt(&GBRA, "%", 10, OptGuideRowTop(2), 90);
    PlaceKept(EdCorrRA, "EdCorrRA", nullptr, 104, OptGuideRowTop(2), 70);
    PlaceKept(CBInvertRA, "CBInvertRA", "Invert if different Side of pier", 10, OptGuideRowTop(3), 280, 20);
    PlaceControl(ButDefRA, "Default values", 10, OptGuideRowTop(4), 120, 22);

    // --- The AO bridge, over the "Options" group while it shows ---
    GBAO.SetText(" --- AO bridge ---");
    // Opaque, so that it hides the group it lies over.
    GBAO.setGeometry(right - 4, 8, kOptGuideGroupWidth, GBOptions.height());
    GBAO.setAutoFillBackground(true);
    const std::tuple<const char*, TNumEdit*, const char*, vcl::TCheckBox*, const char*> setup2[] = {
        {"RA", &EdX2, "EdX2", &CbInvX2, "CbInvX2"},
        {"DEC", &EdY2, "EdY2", &CbInvY2, "CbInvY2"},
        {"Angle", &EdAngle2, "EdAngle2", nullptr, nullptr}};
    row = 0;
    for (const auto& [caption, edit, editName, invert, invertName] : setup2) {
        AddLabelAt(&GBAO, caption, 10, OptGuideRowTop(row), 60);
        PlaceKept(*edit, editName, nullptr, 80, OptGuideRowTop(row), 80);
        if (invert) PlaceKept(*invert, invertName, "Inv.", 170, OptGuideRowTop(row), 70, 20);
        ++row;
    }
    // Hidden, but its controls still take part in the lookups, so its values are read and filled
    // like the others.
    GBAO.hide();

    // Runs only after all the PlaceKept calls, because the edits are looked up by the names given
    // there. The limits come from the same table that moves the values, so they are kept in one
    // place.
    for (const TGuideNumberField& field : GuideNumberFields()) {
        TNumEdit& edit = OptGuideControl<TNumEdit>(*this, field.Control);
        SetUpNumEdit(edit, field.Min, field.Max, field.Increment, field.Min, field.Decimals == 0,
                     field.Decimals);
    }

    ButOpen.setGeometry(84, 0, 30, 26);
    ButOpen.SetIconName("01_Open");
    ButOpen.setToolTip("Open");
    ButSave.setGeometry(118, 0, 30, 26);
    ButSave.SetIconName("01_Save");
    ButSave.setToolTip("Save");
    // The DEC group reaches lower than the RA group, so it sets the button row: its last pixel is
    // 224 + 156 - 1 = 379, which puts the buttons at 389.
    const int32_t bottom = GBDEC.geometry().bottom() + 10;
    PlaceDialogButtons(*this, ButOK, ButCancel, ButHelp, bottom, right + kOptGuideGroupWidth + 8);
    // The row's height was not known when the two were sized above. At 84 and 118, with a width of
    // 30, they stand 4 pixels apart.
    ButOpen.move(84, bottom);
    ButSave.move(118, bottom);

    // The handlers are set last, so nothing done to the controls during construction can run them.
    // UpdateFieldColors, for one, reads the controls by name and needs them all in place.
    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButOpen.OnClick = [this](vcl::TComponent*) { ButOpenClick(); };
    ButSave.OnClick = [this](vcl::TComponent*) { ButSaveClick(); };
    ButDefOptions.OnClick = [this](vcl::TComponent*) { ButDefOptionsClick(); };
    ButDefRA.OnClick = [this](vcl::TComponent*) { ButDefRAClick(); };
    ButDefDEC.OnClick = [this](vcl::TComponent*) { ButDefDECClick(); };
    CBCorrRAMode.OnChange = [this](vcl::TComponent*) { UpdateFieldColors(); };
    CBInvertRA.OnClick = [this](vcl::TComponent*) { UpdateFieldColors(); };
    CBAutoBacklash.OnClick = [this](vcl::TComponent*) { UpdateFieldColors(); };
}

void TFormGUIOptGuide::FormCreate()
{
    QKLang1.TranslateOwner();
    // The options are read here and not again in FormShow. ShowGuideOptionsDialog makes a new form
    // for each showing, which therefore starts from the current options.
    ValuesToControls(GuideOptionsValues(GlobalOptions.Guide));
    PrepareLook();
}

void TFormGUIOptGuide::FormShow()
{
    FileLoaded = false;
}

TGuideOptionsValues TFormGUIOptGuide::ControlsToValues()
{
    // Each table entry holds a control name and a pointer to a member, and "values.*field.Value"
    // is the member it points to. A new option needs an entry in the table of its kind, or it
    // keeps the default it has in the fresh values.
    TGuideOptionsValues values;
    for (const TGuideNumberField& field : GuideNumberFields())
        values.*field.Value = OptGuideControl<TNumEdit>(*this, field.Control).GetValue();
    for (const TGuideFlagField& field : GuideFlagFields())
        values.*field.Value = OptGuideControl<vcl::TCheckBox>(*this, field.Control).Checked();
    for (const TGuideChoiceField& field : GuideChoiceFields())
        values.*field.Value = OptGuideControl<vcl::TComboBox>(*this, field.Control).ItemIndex();
    // Last, when numbers, flags and choices are all in, so that callers get the set already
    // limited.
    LimitGuideOptionsValues(values);
    return values;
}

void TFormGUIOptGuide::ValuesToControls(const TGuideOptionsValues& values)
{
    for (const TGuideNumberField& field : GuideNumberFields())
        OptGuideControl<TNumEdit>(*this, field.Control).SetValue(values.*field.Value);
    for (const TGuideFlagField& field : GuideFlagFields())
        OptGuideControl<vcl::TCheckBox>(*this, field.Control).SetChecked(values.*field.Value);
    for (const TGuideChoiceField& field : GuideChoiceFields())
        OptGuideControl<vcl::TComboBox>(*this, field.Control).SetItemIndex(values.*field.Value);
    // Called directly, so the colours do not depend on whether setting a control from code runs
    // its handler.
    UpdateFieldColors();
}

void TFormGUIOptGuide::UpdateFieldColors()
{
    // Judged from the controls, not the stored options, so the colours follow a mode that is not
    // yet confirmed. Only the colour changes: a greyed field can still be edited, and its value is
    // still read.
    const TGuideActiveFields active = GuideActiveFields(ControlsToValues());
    SetFieldColor(EdCorrRA, active.CorrectionRA);
    SetFieldColor(EdCalibDec, active.CalibrationDeclination);
    SetFieldColor(EdBacklash, active.Backlash);
    SetFieldColor(CBCalibSidePier, active.CalibrationSideOfPier);
}

void TFormGUIOptGuide::ButOKClick()
{
    // FileLoaded must still hold its value here: it tells the store whether the bridge's
    // calibration may be written too.
    StoreGuideOptionsValues(ControlsToValues(), GlobalOptions.Guide, FileLoaded);
    if (FileLoaded) {
        // The cast gives null when there is no telescope window, and then there is nothing to
        // refresh.
        if (auto* telescope = dynamic_cast<TFormGUITelescope*>(FormGUITelescope()))
            telescope->ShowBumpOptions();
        FileLoaded = false;
    }
    SetModalResult(vcl::mrOk);
}

void TFormGUIOptGuide::ButOpenClick()
{
    vcl::TFileDialogParams params;
    params.Filter = kGuideFileFilter;
    params.DefaultExt = "gud";
    params.InitialDir = GlobalOptions.ObservatoryDir();
    if (!vcl::UiServices().OpenFileDialog(params)) return;
    // A file that cannot be read changes nothing, and marks nothing as opened.
    TAutosaver store;
    if (!store.LoadFromFile(params.FileName)) return;
    // Writes into the controls only; Cancel after opening a file still leaves the options as they
    // were.
    RestoreForm(store, *this);
    // The edits hold the file's texts: shown again as their numbers, within
    // their limits.
    ValuesToControls(ControlsToValues());
    // Set only after a complete load. When a later open is cancelled or fails, the mark of an
    // earlier one stays, since that file's values are still in the controls.
    FileLoaded = true;
}

void TFormGUIOptGuide::ButSaveClick()
{
    vcl::TFileDialogParams params;
    params.Filter = kGuideFileFilter;
    params.DefaultExt = "gud";
    params.OverwritePrompt = true;
    params.InitialDir = GlobalOptions.ObservatoryDir();
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    TAutosaver store;
    // Saves what the controls show, including edits not confirmed with OK, and leaves the options
    // alone.
    StoreForm(store, *this);
    if (!store.SaveToFile(params.FileName)) vcl::ShowWriteErrorBox();
}

void TFormGUIOptGuide::ButDefOptionsClick()
{
    // Reads the whole set, lets the defaults replace their part and writes it all back, so
    // unconfirmed edits elsewhere are carried along. Nothing reaches the options before OK.
    TGuideOptionsValues values = ControlsToValues();
    values.OptionsDefaults();
    ValuesToControls(values);
}

void TFormGUIOptGuide::ButDefRAClick()
{
    TGuideOptionsValues values = ControlsToValues();
    values.RADefaults();
    ValuesToControls(values);
}

void TFormGUIOptGuide::ButDefDECClick()
{
    // Starting from a fresh TGuideOptionsValues here would throw away what was typed in the other
    // groups.
    TGuideOptionsValues values = ControlsToValues();
    values.DECDefaults();
    ValuesToControls(values);
}

void TFormGUIOptGuide::ToggleAOBridge()
{
    if (!GlobalOptions.ExtraMarksOn()) return;
    // Placed anew at each toggle from where "Options" is now, 4 pixels to its left.
    GBAO.move(GBOptions.x() - 4, GBOptions.y());
    GBAO.setVisible(!GBAO.isVisible());
    // Overlapping siblings are drawn in stacking order, so it must come to the top to cover the
    // group.
    if (GBAO.isVisible()) GBAO.raise();
}

void TFormGUIOptGuide::mousePressEvent(QMouseEvent* event)
{
    // Other modifiers may be held as well. A click that a child control accepts does not arrive
    // here, so the click has to land on a free part of the form.
    if (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier))
        ToggleAOBridge();
    vcl::TForm::mousePressEvent(event);
}

bool ShowGuideOptionsDialog()
{
    // The form has no parent to delete it; the pointer frees it after the modal loop has ended.
    std::unique_ptr<TFormGUIOptGuide> form(vcl::CreateForm<TFormGUIOptGuide>(nullptr));
    return form->ShowModal() == vcl::mrOk;
}

} // namespace ov
