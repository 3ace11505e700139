#pragma once

#include "atlas/DateFieldEdits.h"
#include "ui/TNumEdit.h"
#include "ui/TQKLang.h"
#include "vcl/ModalResult.h"
#include "vcl/TButton.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"

#include <QCalendarWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// "Find": turns a typed text into a sky position (a solar-system body, a
// star by name or number, a variable star, a constellation, a comet or
// asteroid of the loaded orbits, coordinates or a deep-sky object) at the
// date and time of its fields, in UT or local time. An on-screen keyboard
// types into the text box for touch screens. One dialog lives from its first
// use to the end of the program; the callers read its results after OK.
//
//   if (ShowGotoDialog(atlas, chartJD, LocalUTCOffset()) == vcl::mrOk)
//       Centre(FormGoto()->ResultRA, FormGoto()->ResultDec);
class TFormGoto : public vcl::TForm
{
public:
    explicit TFormGoto(QWidget* parent = nullptr);
    ~TFormGoto() override;

    TQKLang QKLang1{this};
    vcl::TLabel LabSearch{this};
    vcl::TComboBox CBFind{this, vcl::csDropDown};
    vcl::TButton ButOK{this};
    vcl::TButton ButCa{this};
    vcl::TButton ButHe{this};

    vcl::TGroupBox GBObject{this};
    vcl::TLabel LabKind{&GBObject};
    vcl::TLabel LabKindExtra{&GBObject};
    vcl::TLabel LabRa1{&GBObject};
    vcl::TLabel LabRa2{&GBObject};
    vcl::TLabel LabRa3{&GBObject};
    vcl::TLabel LabDe1{&GBObject};
    vcl::TLabel LabDe2{&GBObject};
    vcl::TLabel LabDe3{&GBObject};
    // The on-screen keys: A to Z, 0 to 9, "+", "-", "/", ".", "<" and the
    // blank key; digits, signs and the point have the tag 1.
    std::vector<vcl::TButton*> KeyboardButtons;
    vcl::TButton ButDelete{&GBObject};

    vcl::TGroupBox GBDate{this};
    TNumEdit EdY{&GBDate};
    TNumEdit EdM{&GBDate};
    TNumEdit EdD{&GBDate};
    TNumEdit EDhh{&GBDate};
    TNumEdit EDmm{&GBDate};
    TNumEdit EDss{&GBDate};
    vcl::TButton ButMPTime{&GBDate};
    vcl::TButton ButCalendar{&GBDate};
    vcl::TComboBox CbUT{&GBDate};
    vcl::TButton ButCoordImage{this};
    vcl::TButton ButOpenMPC{this};

    vcl::TGroupBox GBObs{this};
    vcl::TLabel LabName{&GBObs};
    vcl::TLabel LabLon{&GBObs};
    vcl::TButton ButSetupObs{&GBObs};
    vcl::TButton ButOpenObs{&GBObs};

    vcl::TGroupBox GBCalendar{this};
    QCalendarWidget Calendar{&GBCalendar};
    vcl::TButton ButCalOK{&GBCalendar};
    vcl::TButton ButCalCancel{&GBCalendar};

    // The results, read after the dialog closes.
    double ResultRA = 0.0;
    double ResultDec = 0.0;
    // Local time minus UT in days, for the date fields in " LT".
    double LocalOffset = 0.0;
    int32_t DeepSkyIndex = -1;
    int32_t MinorPlanetIndex = -1;
    int32_t VariableStarIndex = -1;
    bool SolarSystemFound = false;
    bool PlutoFound = false;
    bool CoordinatesTyped = false;
    // The orbit files were loaded, the observatory changed, from this
    // dialog during this showing.
    bool OrbitsLoaded = false;
    bool ObservatoryChanged = false;

    double GetRA() const { return ResultRA; }
    double GetDec() const { return ResultDec; }
    bool IsLocalTime() const;
    // The date fields as a universal Julian date, and back (to the nearest
    // second).
    double GetJulianDate() const;
    void SetJulianDate(double jd);

    // Resolves the text at the fields' date and shows the result.
    void FindObject();
    void ShowObservatory();
    void UpdateImageButtons();

    // The handlers, public for the tests that press them.
    void ButOKClick();
    void ButsKeyboardClick(vcl::TButton& key);
    void ButDeleteClick();
    void ButMPTimeClick();
    void ButCoordImageClick();
    void ButOpenMPCClick();
    void ButSetupObsClick();
    void ButOpenObsClick();
    void ButCalendarClick();
    void ButCalOKClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeKeyboard();
    // The last used texts, LastFind1 to LastFind4, as the list's items.
    void LoadFindList();
    // The key filter of the text box: letters in upper case, "*" a blank,
    // Enter presses OK when it is enabled.
    bool CBFindKey(QObject* watched, QKeyEvent& key);
    void LabSearchMouseDown();

    TDateFieldEdits dateEdits_{EdY, EdM, EdD, EDhh, EDmm, EDss};
    bool forwardingKey_ = false;
};

// The dialog, made on first use; null before.
TFormGoto* FormGoto();
// Makes the dialog when needed (owned by the application) and centres it on
// Owner; a JD other than 0 sets LocalOffset and the date fields (the image
// and preprocessing windows pass 0 and keep the last date). Shows it
// modally and returns the result.
vcl::TModalResult ShowGotoDialog(QWidget* owner, double jd, double localOffset);
// The image windows' "find an object" asks through this dialog (the program
// installs it at start).
void InstallChildGoto();

// An image name ("#" serial and name of an open image) or file whose
// observation time "Get from image" takes, set by the preprocessing window
// before it opens the dialog; cleared when the dialog closes.
std::string& PreprocImageName();

} // namespace ov
