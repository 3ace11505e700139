#pragma once

#include "devicewindows/TFocuserControl.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "vcl/TButton.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"
#include "vcl/TMenus.h"
#include "vcl/TTimer.h"

#include <QRadioButton>
#include <QWidget>

#include <cstdint>

namespace ov {

// "Focuser": the control window of focuser 1. It connects the focuser,
// shows its position and temperature, moves it to a position, by a step or
// to a preset, runs the hardware or the software temperature compensation
// with the software one's log, keeps the focuser's autofocus settings and
// starts the full-frame autofocus. The camera window makes it on first use;
// its decisions are TFocuserControl's.
class TFormGUIFocuser : public vcl::TForm
{
public:
    explicit TFormGUIFocuser(QWidget* parent = nullptr);
    ~TFormGUIFocuser() override;

    TPageControl PCFocuser{this};
    QWidget TSControl;
    QWidget TSCompensation;
    QWidget TSSetup;
    // --- Control ---
    vcl::TLabel LabPosition{&TSControl};
    vcl::TLabel LabPos{&TSControl};
    vcl::TButton ButMinus1{&TSControl};
    vcl::TButton ButMinus2{&TSControl};
    vcl::TButton ButMinus3{&TSControl};
    TNumEdit EdStep1{&TSControl};
    TNumEdit EdStep2{&TSControl};
    TNumEdit EdStep3{&TSControl};
    vcl::TButton ButPlus1{&TSControl};
    vcl::TButton ButPlus2{&TSControl};
    vcl::TButton ButPlus3{&TSControl};
    vcl::TButton ButMove{&TSControl};
    TNumEdit EdStepMove{&TSControl};
    vcl::TButton ButPresets{&TSControl};
    // --- Compensation ---
    vcl::TLabel LabTemp{&TSCompensation};
    QRadioButton RBAscom{&TSCompensation};
    QRadioButton RBSoftware{&TSCompensation};
    vcl::TGroupBox GBAscom{&TSCompensation};
    vcl::TLabel LabAscomNote{&GBAscom};
    vcl::TButton ButAscomStart{&GBAscom};
    vcl::TButton ButAscomStop{&GBAscom};
    vcl::TGroupBox GBSoftware{&TSCompensation};
    vcl::TLabel LabSlope{&GBSoftware};
    TNumEdit EdSlope{&GBSoftware};
    vcl::TLabel LabThreshold{&GBSoftware};
    TNumEdit EdThreshold{&GBSoftware};
    vcl::TButton ButSoftwareStart{&GBSoftware};
    vcl::TButton ButSoftwareStop{&GBSoftware};
    vcl::TMemo MemoLog{&GBSoftware};
    // --- Setup ---
    vcl::TButton ButConnect{&TSSetup};
    vcl::TButton ButDisconnect{&TSSetup};
    vcl::TComboBox CBModel{&TSSetup};
    vcl::TCheckBox CBAscomChooser{&TSSetup};
    vcl::TButton ButAscomProps{&TSSetup};
    vcl::TGroupBox GBAutofocus{&TSSetup};
    vcl::TButton ButAutofocus{&GBAutofocus};
    vcl::TCheckBox CBAutoStart{&GBAutofocus};
    vcl::TCheckBox CBAutoBacklash{&GBAutofocus};
    vcl::TCheckBox CBAutoInvertStep{&GBAutofocus};
    vcl::TButton ButClose{&TSSetup};
    vcl::TButton ButHelp{&TSSetup};
    // --- Presets menu ---
    vcl::TPopupMenu PMPresets{this};
    vcl::TMenuItem MenuPreset1{this};
    vcl::TMenuItem MenuPreset2{this};
    vcl::TMenuItem MenuPreset3{this};
    vcl::TMenuItem MenuPreset4{this};
    vcl::TMenuItem MenuPreset5{this};
    vcl::TMenuItem MenuPreset6{this};
    vcl::TMenuItem MenuConfigure1{this};
    vcl::TTimer TimerFocuser{this};

    // --- Handlers ---
    void ButConnectClick();
    void ButDisconnectClick();
    void ButAscomPropsClick();
    void ButAutofocusClick();
    void ButMoveClick();
    // The six step buttons, by their tags.
    void ButPlus1Click(vcl::TButton& sender);
    void CBAutoBacklashClick();
    void CBAutoInvertStepClick();
    void CBModelChange();
    // EdSlope and EdThreshold.
    void EdSlopeChange();
    // RBAscom and RBSoftware.
    void RBAscomClick();
    void TimerFocuserTimer();
    // Shows what a tick of the timer, or the answer of its reads, read.
    void ShowTick(const TFocuserTick& tick);
    void ButAscomStartClick();
    void ButAscomStopClick();
    void ButSoftwareStartClick();
    void ButSoftwareStopClick();
    void ButPresetsClick();
    // The six preset items: the item's position into the move edit.
    void MenuPreset1Click(vcl::TMenuItem& sender);
    void MenuConfigure1Click();
    void ButHelpClick();

    // --- Operations ---
    // The controls by the focuser's connection; position, temperature and
    // compensation buttons refreshed. The focus window and the scripts call
    // it after they connect or disconnect the focuser.
    void UpdateControls();
    TFocuserControl& Control() { return control_; }

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    // Focuser Number's window.
    TFormGUIFocuser(int32_t number, QWidget* parent);

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void FormClose(vcl::TCloseAction& action) override;
    // The information colours follow the skin.
    void changeEvent(QEvent* event) override;

private:
    void BuildLayout();
    void WireEvents();
    void LoadSettings();
    void StoreSettings();
    void LoadPresetsMenu();
    void ShowCompensationKind();
    void UpdateCompensationButtons();
    void ShowPosition();
    void ShowTemperature();
    // The compensation's report into the log.
    void LogLine(const std::string& line, bool replace);
    void RefreshFocusWindow();
    TFocuserPage PageShown() const;
    // Focuser 1 bluish, focuser 2 reddish.
    vcl::TColor InformationColor() const;

    TFocuserControl control_;
};

// "Focuser (2)": the same window for focuser 2. Its autofocus settings serve
// the focus window's subframe autofocus; it has no full-frame autofocus.
class TFormGUIFocuser2 : public TFormGUIFocuser
{
public:
    explicit TFormGUIFocuser2(QWidget* parent = nullptr);
};

// The windows while they exist, else null.
TFormGUIFocuser* FormGUIFocuser();
TFormGUIFocuser2* FormGUIFocuser2();

} // namespace ov
