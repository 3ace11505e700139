#pragma once

#include "devicewindows/GuideOptionsValues.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"

namespace ov {

// "Calibration and Options": the guide options both guide windows and the
// telescope window's pulses use (the stored calibration, the star-lost limit,
// the pulse limits, the dead bands, the corrections, the backlash and the
// allowed Dec directions), and the ".gud" files that keep a set of them.
// The dialog edits its controls only; "OK" writes them into the options.
// The calibration of the active-optics bridge (setup 2) sits in a hidden
// group, shown by a Ctrl + click while the developer switch is on, and
// reaches the options only from a ".gud" file opened in this showing.
//
//   if (ShowGuideOptionsDialog()) RewriteSettingsSummary();
class TFormGUIOptGuide : public vcl::TForm
{
public:
    explicit TFormGUIOptGuide(QWidget* parent = nullptr);

    // A ".gud" file was opened since the dialog was shown.
    bool FileLoaded = false;

    // --- "Calibration" ---
    vcl::TGroupBox GBCalibration{this};
    TNumEdit EdX1{&GBCalibration};
    vcl::TCheckBox CbInvX1{&GBCalibration};
    TNumEdit EdY1{&GBCalibration};
    vcl::TCheckBox CbInvY1{&GBCalibration};
    TNumEdit EdAngle1{&GBCalibration};
    TNumEdit EdCalibPulse{&GBCalibration};
    vcl::TCheckBox CBCalibOnlyRA{&GBCalibration};
    TNumEdit EdCalibDec{&GBCalibration};
    vcl::TComboBox CBCalibSidePier{&GBCalibration};
    // --- "Options" ---
    vcl::TGroupBox GBOptions{this};
    TNumEdit EDMaxDrift{&GBOptions};
    TNumEdit EdMaxPulse{&GBOptions};
    TNumEdit EdPausePulse{&GBOptions};
    vcl::TCheckBox CbBadSeeing{&GBOptions};
    vcl::TCheckBox CbAltAz{&GBOptions};
    TXMButton ButDefOptions{&GBOptions};
    // --- "RA" ---
    vcl::TGroupBox GBRA{this};
    TNumEdit EDMinDriftX{&GBRA};
    vcl::TComboBox CBCorrRAMode{&GBRA};
    TNumEdit EdCorrRA{&GBRA};
    vcl::TCheckBox CBInvertRA{&GBRA};
    TXMButton ButDefRA{&GBRA};
    // --- "DEC" ---
    vcl::TGroupBox GBDEC{this};
    TNumEdit EDMinDriftY{&GBDEC};
    TNumEdit EdCorrDE{&GBDEC};
    TNumEdit EdBacklash{&GBDEC};
    vcl::TCheckBox CBAutoBacklash{&GBDEC};
    vcl::TCheckBox CBNorth{&GBDEC};
    vcl::TCheckBox CBSouth{&GBDEC};
    TXMButton ButDefDEC{&GBDEC};
    // --- " --- AO bridge ---" (hidden) ---
    vcl::TGroupBox GBAO{this};
    TNumEdit EdX2{&GBAO};
    vcl::TCheckBox CbInvX2{&GBAO};
    TNumEdit EdY2{&GBAO};
    vcl::TCheckBox CbInvY2{&GBAO};
    TNumEdit EdAngle2{&GBAO};
    // --- Buttons ---
    TXMButton ButOpen{this};
    TXMButton ButSave{this};
    TXMButton ButOK{this};
    TXMButton ButCancel{this};
    TXMButton ButHelp{this};
    TQKLang QKLang1{this};

    // The controls' values, as the number edits limit them.
    TGuideOptionsValues ControlsToValues();
    void ValuesToControls(const TGuideOptionsValues& values);
    // The window colour on the fields the current modes use, the button face
    // on the others.
    void UpdateFieldColors();

    void ButOKClick();
    void ButOpenClick();
    void ButSaveClick();
    void ButDefOptionsClick();
    void ButDefRAClick();
    void ButDefDECClick();
    // Ctrl + click with the developer switch on: the AO bridge shows or hides.
    void ToggleAOBridge();

protected:
    void FormCreate() override;
    void FormShow() override;
    void mousePressEvent(QMouseEvent* event) override;
};

// Makes the dialog, shows it modal and frees it; true when it closed with "OK".
bool ShowGuideOptionsDialog();

} // namespace ov
