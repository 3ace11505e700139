/*
 * Runs the options dialog for cameras, image display, sounds and session settings. Controls and
 * options are kept apart: LoadControls fills the controls from a set of option structures and
 * StoreControls writes them back, both driven by the same tables of member pointers. FormCreate
 * loads from GlobalOptions, OK stores there, and Open and Save use local structures, so a settings
 * file does not touch the live options by itself. The focus display is the exception, as its edits
 * go straight to GlobalOptions while FocusLive is set. During a load the loading_ flag keeps
 * handlers from playing sounds, showing warnings or writing options.
 */
#include "devicewindows/fGUIOptions.h"

#include "app/HelpTopics.h"
#include "base/TimeUTC.h"
#include "base/options/TCameraImageOptions.h"
#include "base/options/TCameraOptions.h"
#include "base/options/TOVOptions.h"
#include "base/options/TSoundOptions.h"
#include "devices/DeviceLog.h"
#include "devicewindows/CameraSettingsFile.h"
#include "vcl/FileDialogParams.h"
#include "vcl/Format.h"
#include "vcl/LookControl.h"
#include "vcl/MessageBoxes.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <utility>

namespace ov {

namespace {

// The most recently constructed form that is still alive, or null. It is a plain pointer without
// ownership.
TFormGUIOptions* liveCameraOptions = nullptr;

// A tenth of a second matches the last digit that OptionsClockText shows.
constexpr uint32_t kOptionsClockMs = 100;
constexpr const char* kCameraSettingsFilter = "Camera settings files, *.txt|*.txt|All files, *.*|*.*";
constexpr const char* kOptionsWavFilter = "WAV  *.wav|*.wav|All files  *.*|*.*";
// Position of "WAV" in the sound lists filled by BuildLayout. Inserting an item before it there
// requires changing this number.
constexpr int32_t kOptionsWavSound = 5;
constexpr int32_t kOptionsRow = 24;

// A check box and the option it edits.
template <class T> struct TOptionsBoxField
{
    // Pointers to members name a control and a field without an object, so one static table serves
    // any form and any options structure.
    vcl::TCheckBox TFormGUIOptions::*Box;
    bool T::*Field;
};
// A number edit and the whole-number option it edits.
template <class T> struct TOptionsEditField
{
    TNumEdit TFormGUIOptions::*Edit;
    int32_t T::*Field;
};

using TOptionsForm = TFormGUIOptions;

// LoadControls and StoreControls both walk this table. A new plain check box option needs one row
// here to be loaded, saved to a file and committed by OK; a missing row would leave it out of all
// three.
const TOptionsBoxField<TCameraOptions> kOptionsCameraBoxes[] = {
    {&TOptionsForm::CBMTCamera, &TCameraOptions::MultiThreadedCCD},
    {&TOptionsForm::CBMTGuider, &TCameraOptions::MultiThreadedGUD},
    {&TOptionsForm::CBMTAscomCamera, &TCameraOptions::MultiThreadedASCOM},
    {&TOptionsForm::CBMTAscomGuider, &TCameraOptions::MultiThreadedASCOMGuider},
    {&TOptionsForm::CBShowTemp, &TCameraOptions::ShowTemperatureAlways},
    {&TOptionsForm::CBPixelSize, &TCameraOptions::WriteHeaderPixelSize},
    {&TOptionsForm::CBTempCCD, &TCameraOptions::WriteHeaderTemperature},
    {&TOptionsForm::CBObservatory, &TCameraOptions::WriteHeaderObservatory},
    {&TOptionsForm::CBTempFoc, &TCameraOptions::WriteHeaderTemperatureFocuser},
    {&TOptionsForm::CBPosFoc, &TCameraOptions::WriteHeaderPositionFocuser},
    {&TOptionsForm::CBAirmass, &TCameraOptions::WriteHeaderAirmass},
    {&TOptionsForm::CBObjectName, &TCameraOptions::WriteHeaderObjectName},
    {&TOptionsForm::CBGainOffset, &TCameraOptions::WriteHeaderGainOffset},
    {&TOptionsForm::CBConfirmClosingOV, &TCameraOptions::ConfirmClosingOV},
    {&TOptionsForm::CBSeqConfirmAutosave, &TCameraOptions::ConfirmAutosave},
    {&TOptionsForm::CBSeqNameFromGoto, &TCameraOptions::SequenceNameFromGoto},
    {&TOptionsForm::CBCameraBinning, &TCameraOptions::RememberBinningCCD},
    {&TOptionsForm::CBGuiderBinning, &TCameraOptions::RememberBinningGUD},
    {&TOptionsForm::CBCameraExpo, &TCameraOptions::RememberExposure},
    {&TOptionsForm::CBWinPosDevices, &TCameraOptions::RememberWindowsDevices},
    {&TOptionsForm::CBWinPosScripts, &TCameraOptions::RememberWindowsScripts},
    {&TOptionsForm::CBLogFiles, &TCameraOptions::WriteLog},
};

const TOptionsBoxField<TCameraImageOptions> kOptionsImageBoxes[] = {
    {&TOptionsForm::CBAutozoom, &TCameraImageOptions::Autozoom},
    {&TOptionsForm::CBSatuStars, &TCameraImageOptions::ShowSaturate},
    {&TOptionsForm::CBFlipH, &TCameraImageOptions::FlipHor},
    {&TOptionsForm::CBFlipV, &TCameraImageOptions::FlipVer},
    {&TOptionsForm::CBRotate180, &TCameraImageOptions::Rotate180},
    {&TOptionsForm::CBRotate90, &TCameraImageOptions::Rotate90},
    {&TOptionsForm::CBDemosaic, &TCameraImageOptions::Demosaic},
    {&TOptionsForm::CBCut, &TCameraImageOptions::CutBorders},
};

// The fields are whole numbers, so StoreControls reads these edits with GetIntValue. Their limits
// are set separately in BuildLayout.
const TOptionsEditField<TCameraImageOptions> kOptionsImageEdits[] = {
    {&TOptionsForm::EdVMin, &TCameraImageOptions::VMin},
    {&TOptionsForm::EdVMax, &TCameraImageOptions::VMax},
    {&TOptionsForm::EdVExp, &TCameraImageOptions::VExp},
    {&TOptionsForm::EdZoom, &TCameraImageOptions::ZoomLevel},
    {&TOptionsForm::EDFVMin, &TCameraImageOptions::FocusVMin},
    {&TOptionsForm::EDFVMax, &TCameraImageOptions::FocusVMax},
    {&TOptionsForm::EdFVExp, &TCameraImageOptions::FocusVExp},
    {&TOptionsForm::EdSatu1, &TCameraImageOptions::ShowSaturateV1},
    {&TOptionsForm::EdSatu2, &TCameraImageOptions::ShowSaturateV2},
    {&TOptionsForm::EdCutUp, &TCameraImageOptions::CutUp},
    {&TOptionsForm::EdCutDown, &TCameraImageOptions::CutDown},
    {&TOptionsForm::EdCutLeft, &TCameraImageOptions::CutLeft},
    {&TOptionsForm::EdCutRight, &TCameraImageOptions::CutRight},
};

// Indexed by tag - 1, as are the file table below and the lists in SoundList and SoundEdit. All
// four must keep the same order of events, or one event would take the sound of another.
int32_t TSoundOptions::*const kOptionsSoundModes[] = {&TSoundOptions::ModeEOE, &TSoundOptions::ModeEOS,
                                                      &TSoundOptions::ModeTA, &TSoundOptions::ModeLGS};
std::string TSoundOptions::*const kOptionsSoundFiles[] = {&TSoundOptions::WavEOE, &TSoundOptions::WavEOS,
                                                          &TSoundOptions::WavTA, &TSoundOptions::WavLGS};

void FillOptionList(vcl::TComboBox& list, std::initializer_list<const char*> items)
{
    for (const char* item : items)
        list.AddItem(QString::fromUtf8(item));
}

void SetOptionRange(TNumEdit& edit, double low, double high)
{
    edit.MinValue = low;
    edit.MaxValue = high;
    // Steps of one and whole values suit the integer options these edits are stored in. The pixel
    // size edits need a decimal and are set up by hand.
    edit.Increment = 1.0;
    edit.AlwaysInteger = true;
}

// Places a control on a grid whose first row starts 20 pixels down, clear of a group's title. Row
// 2 gives y = 20 + 2 * 24 = 68 and a height of 21.
void PlaceOption(QWidget& widget, int32_t x, int32_t row, int32_t width)
{
    widget.setGeometry(x, 20 + row * kOptionsRow, width, kOptionsRow - 3);
}

// The mode lists end in "User defined": only then do Min, Max and Log/Exp
// apply.
bool IsUserDefinedMode(const vcl::TComboBox& list)
{
    // The test goes by position and not by caption: with the four modes filled in, index 3
    // matches. A new mode therefore has to be inserted before the last item.
    return list.ItemIndex() == list.ItemCount() - 1;
}

// "hh:nn:ss.zzz" less its last two characters and with a blank: tenths.
QString OptionsClockText(double dateTime)
{
    // "12:34:56.789" becomes "12:34:56.7 ". The digits are cut and not rounded, so the clock never
    // shows a tenth that has not yet begun.
    const std::string text = vcl::FormatDateTime("hh:nn:ss.zzz", dateTime);
    return QString::fromStdString(text.substr(0, text.size() - 2) + " ");
}

} // namespace

// Returns null while no form exists, so callers have to test the result.
TFormGUIOptions* FormGUIOptions()
{
    return liveCameraOptions;
}

TFormGUIOptions::TFormGUIOptions(QWidget* parent) : TForm(parent)
{
    vcl::TForm::SetCaption("Options");
    HelpContext = kHelpContext;
    // The layout is built before the events are wired: filling lists and setting ranges then
    // cannot reach handlers that expect finished controls. The form is published last, once it is
    // complete.
    BuildLayout();
    WireEvents();
    liveCameraOptions = this;
}

TFormGUIOptions::~TFormGUIOptions()
{
    // The comparison matters if a newer form has taken over the pointer: destroying the older one
    // must not clear it.
    if (liveCameraOptions == this) liveCameraOptions = nullptr;
    // The pages go with the page control after the timers and edits they
    // would refresh are gone.
    QObject::disconnect(&PCGUIOptions, &QTabWidget::currentChanged, nullptr, nullptr);
}

// Creates the fixed layout of the four pages. Several lists are filled here in an order that the
// rest of the code relies on, because the item index itself is what gets stored in the options.
void TFormGUIOptions::BuildLayout()
{
    PCGUIOptions.addTab(&TSCamera, "Camera");
    PCGUIOptions.addTab(&TSImages, "Images");
    PCGUIOptions.addTab(&TSNotify, "Notify");
    PCGUIOptions.addTab(&TSMisc, "Misc");
    PCGUIOptions.setGeometry(4, 4, 472, 420);

    // Camera page: the two threading rows, then the header group.
    const std::pair<vcl::TCheckBox*, const char*> threading[] = {{&CBMTCamera, "Main camera"},
                                                                 {&CBMTGuider, "Guider camera"},
                                                                 {&CBMTAscomCamera, "Main camera"},
                                                                 {&CBMTAscomGuider, "Guider camera"}};
    for (int32_t i = 0; i < 4; ++i) {
        threading[i].first->SetText(threading[i].second);
        // Two columns by two rows: i = 3 gives x = 8 + 150 = 158 in row 1. The first row is for
        // the non-ASCOM drivers and the second for ASCOM, which explains the repeated captions.
        PlaceOption(*threading[i].first, 8 + (i % 2) * 150, i / 2, 140);
    }
    CBMTCamera.setToolTip("Camera control in background (multitasking): Non-ASCOM");
    CBMTAscomCamera.setToolTip("Camera control in background (multitasking): ASCOM");
    // The index of the chosen item is stored as MultiThreadedMode, so the order of the items is
    // part of the saved settings.
    FillOptionList(CBMTMode,
                   {"Only for two cameras of same family (default)", "Syncronize always (safer, but slower)",
                    "Don't syncronize (faster, if supported by driver)"});
    CBMTMode.setToolTip("Driver syncronization for two cameras in background");
    PlaceOption(CBMTMode, 8, 2, 330);
    CBShowTemp.SetText("Show temperature during exposure");
    PlaceOption(CBShowTemp, 8, 3, 300);
    ButDefaultValues1.SetText("Default");
    PlaceOption(ButDefaultValues1, 380, 0, 70);
    GBHeader.SetText("Write to FITS header");
    GBHeader.setGeometry(8, 120, 450, 260);
    CBPixelSize.SetText("Pixel size (microns)");
    PlaceOption(CBPixelSize, 8, 0, 160);
    for (TNumEdit* edit : {&EDPixX, &EDPixY}) {
        edit->MinValue = 0.1;
        edit->MaxValue = 1000.0;
        edit->Increment = 0.1;
        edit->SetDecimals(1);
    }
    PlaceOption(EDPixX, 180, 0, 70);
    PlaceOption(EDPixY, 260, 0, 70);
    const std::pair<vcl::TCheckBox*, const char*> header[] = {
        {&CBTempCCD, "Camera temperature"},  {&CBObservatory, "Observatory coordinates"},
        {&CBTempFoc, "Focuser temperature"}, {&CBPosFoc, "Focuser position"},
        {&CBAirmass, "Airmass and Altaz."},  {&CBObjectName, "Object name from GOTO"},
        {&CBGainOffset, "Gain and offset"}};
    for (int32_t i = 0; i < 7; ++i) {
        header[i].first->SetText(header[i].second);
        // Row 0 already holds the pixel size box and its two edits, so these boxes start one row
        // lower.
        PlaceOption(*header[i].first, 8, i + 1, 250);
    }
    ButDefaultValues2.SetText("Default");
    PlaceOption(ButDefaultValues2, 370, 7, 70);

    // Images page.
    GBVisu.SetText("Visualization of new images");
    GBVisu.setGeometry(8, 4, 450, 80);
    // "User defined" has to stay last, since IsUserDefinedMode recognizes it by its position. The
    // same holds for the focus list below.
    FillOptionList(CBVisuMode, {"Auto", "Auto - soft", "Auto - hard", "User defined"});
    PlaceOption(CBVisuMode, 8, 0, 110);
    SetOptionRange(EdVMin, 0, 65535);
    SetOptionRange(EdVMax, 0, 65535);
    SetOptionRange(EdVExp, -15, 15);
    PlaceOption(EdVMin, 124, 0, 70);
    PlaceOption(EdVMax, 200, 0, 70);
    PlaceOption(EdVExp, 276, 0, 50);
    SetOptionRange(EdZoom, 5, 300);
    PlaceOption(EdZoom, 8, 1, 70);
    CBAutozoom.SetText("Auto");
    PlaceOption(CBAutozoom, 84, 1, 80);
    GBFVisu.SetText("Visualization of focus/guide frames");
    GBFVisu.setGeometry(8, 88, 450, 60);
    FillOptionList(CBFVisuMode, {"Auto", "Auto - soft", "Auto - hard", "User defined"});
    PlaceOption(CBFVisuMode, 8, 0, 110);
    SetOptionRange(EDFVMin, 0, 65535);
    SetOptionRange(EDFVMax, 0, 65535);
    SetOptionRange(EdFVExp, -15, 15);
    PlaceOption(EDFVMin, 124, 0, 70);
    PlaceOption(EDFVMax, 200, 0, 70);
    PlaceOption(EdFVExp, 276, 0, 50);
    FillOptionList(CBFVisuPalette, {"Gray", "Negative", "Color", "Flame", "Rainbow", "Jazz", "Cyclic"});
    PlaceOption(CBFVisuPalette, 332, 0, 100);
    GBSatu.SetText("Annotate saturated stars");
    GBSatu.setGeometry(8, 152, 450, 50);
    CBSatuStars.SetText("Enable");
    PlaceOption(CBSatuStars, 8, 0, 80);
    SetOptionRange(EdSatu1, 1, 65000);
    SetOptionRange(EdSatu2, 1, 65535);
    PlaceOption(EdSatu1, 100, 0, 80);
    PlaceOption(EdSatu2, 190, 0, 80);
    GBFormat.SetText("Format");
    GBFormat.setGeometry(8, 206, 450, 110);
    const std::pair<vcl::TCheckBox*, const char*> format[] = {{&CBFlipH, "Flip X"},
                                                              {&CBFlipV, "Flip Y"},
                                                              {&CBRotate180, "Rotate 180\xC2\xB0"},
                                                              {&CBRotate90, "Rotate 90\xC2\xB0"},
                                                              {&CBDemosaic, "RGB demosaic"}};
    for (int32_t i = 0; i < 5; ++i) {
        // The captions contain the degree sign as UTF-8 bytes and must be decoded as such.
        format[i].first->SetText(QString::fromUtf8(format[i].second));
        // Three to a row: i = 4 lands in the second column of row 1, at x = 148.
        PlaceOption(*format[i].first, 8 + (i % 3) * 140, i / 3, 130);
    }
    // The index is the binning factor less one, so "None" is 0 and "3 x 3" is 2. LoadControls
    // relies on this when it subtracts 1 from the factor.
    FillOptionList(CBBinningIndex, {"None", "2 x 2", "3 x 3", "4 x 4", "5 x 5", "6 x 6", "7 x 7", "8 x 8"});
    CBBinningIndex.setToolTip("Software binning");
    PlaceOption(CBBinningIndex, 8, 2, 100);
    FillOptionList(CBBinningAverage, {"Sum", "Average"});
    PlaceOption(CBBinningAverage, 116, 2, 100);
    GBCut.SetText("Cut borders");
    GBCut.setGeometry(8, 320, 450, 50);
    CBCut.SetText("Enable");
    PlaceOption(CBCut, 8, 0, 80);
    // The four border edits stand at 100, 170, 240 and 310, in the order up, down, left, right.
    int32_t x = 100;
    for (TNumEdit* edit : {&EdCutUp, &EdCutDown, &EdCutLeft, &EdCutRight}) {
        SetOptionRange(*edit, 0, 200);
        PlaceOption(*edit, x, 0, 60);
        x += 70;
    }

    // Notify page.
    GBSound.SetText("Sound");
    GBSound.setGeometry(8, 4, 450, 130);
    const char* events[] = {"End of exposure", "End of sequence", "Telescope arrived", "Lost guide star"};
    // Tags run from 1 to 4 and tie together a list, its file edit, its button and the entries in
    // the two sound tables.
    for (int32_t tag = 1; tag <= 4; ++tag) {
        vcl::TComboBox& list = SoundList(tag);
        FillOptionList(list, {"None", "Beep #1", "Beep #2", "Beep #3", "Beep #4", "WAV"});
        list.setToolTip(events[tag - 1]);
        list.Tag = tag;
        PlaceOption(list, 8, tag - 1, 100);
        SoundEdit(tag).Tag = tag;
        PlaceOption(SoundEdit(tag), 116, tag - 1, 280);
    }
    int32_t tag = 1;
    // The same tag numbers go to the buttons, so a button opens the file dialog for the edit in
    // its own row.
    for (TXMButton* button : {&ButDir1, &ButDir2, &ButDir3, &ButDir4}) {
        button->SetText("...");
        button->Tag = tag;
        PlaceOption(*button, 404, tag - 1, 30);
        ++tag;
    }
    CBConfirmClosingOV.SetText("Confirm closing of Orvetica when camera is connected");
    CBConfirmClosingOV.setGeometry(8, 140, 440, 21);
    GBSequences.SetText("Sequences");
    GBSequences.setGeometry(8, 166, 450, 80);
    CBSeqConfirmAutosave.SetText("Confirm sequences started without Autosave");
    PlaceOption(CBSeqConfirmAutosave, 8, 0, 400);
    CBSeqNameFromGoto.SetText("Set sequence name from Telescope GOTO");
    PlaceOption(CBSeqNameFromGoto, 8, 1, 400);

    // Misc page.
    EdDelay.setToolTip("FITS start of exposure offset: Shutter and flush delay (ms)");
    SetOptionRange(EdDelay, 0, 20000);
    EdDelay.setGeometry(8, 8, 80, 21);
    GBRemember.SetText("Remember last settings");
    GBRemember.setGeometry(8, 36, 450, 150);
    const std::pair<vcl::TCheckBox*, const char*> remember[] = {
        {&CBCameraBinning, "Camera binning"},
        {&CBGuiderBinning, "Guider binning"},
        {&CBCameraExpo, "Camera exposure time"},
        {&CBWinPosDevices, "Windows position, devices"},
        {&CBWinPosScripts, "Windows position, scripts"}};
    for (int32_t i = 0; i < 5; ++i) {
        remember[i].first->SetText(remember[i].second);
        PlaceOption(*remember[i].first, 8, i, 300);
    }
    CBLogFiles.SetText("Write log files to disk");
    CBLogFiles.setGeometry(8, 192, 300, 21);
    GBSync.setTitle("Synchronize two Orvetica sessions");
    GBSync.setGeometry(8, 218, 450, 50);
    const std::pair<QRadioButton*, const char*> sync[] = {
        {&RBSy1, "Never"}, {&RBSy2, "Master"}, {&RBSy3, "Slave"}};
    for (int32_t i = 0; i < 3; ++i) {
        sync[i].first->setText(sync[i].second);
        PlaceOption(*sync[i].first, 8 + i * 100, 0, 90);
    }
    // One radio button is checked from the start, so SyncMode has a definite answer before
    // SetSyncMode is ever called.
    RBSy1.setChecked(true);
    PBUT.setGeometry(8, 280, 200, 21);
    PBUT.setToolTip("Universal Time");
    PBLT.setGeometry(220, 280, 200, 21);
    PBLT.setToolTip("Local Time");
    TimerTime.SetInterval(kOptionsClockMs);
    // The clock stays off until PCGUIOptionsChange finds the Misc page active.
    TimerTime.SetEnabled(false);

    const std::pair<TXMButton*, const char*> buttons[] = {
        {&ButOk, "OK"}, {&ButCa, "Cancel"}, {&ButSave, "Save"}, {&ButOpen, "Open"}, {&ButHe, "Help"}};
    x = 4;
    for (const auto& [button, caption] : buttons) {
        button->SetText(caption);
        button->setGeometry(x, 430, 86, 26);
        // Buttons 86 wide at a step of 94 start at 4, 98, 192, 286 and 380; the last ends at 466,
        // inside the fixed width of 480.
        x += 94;
    }
    ButOk.SetDefault(true);
    ButCa.Cancel = true;
    setFixedSize(480, 462);
}

// Connects the controls to their methods. Many of these events also fire when code changes a
// control, so handlers with an outside effect test loading_ themselves.
void TFormGUIOptions::WireEvents()
{
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButCa.OnClick = [this](vcl::TComponent*) { ButCaClick(); };
    ButSave.OnClick = [this](vcl::TComponent*) { ButSaveClick(); };
    ButOpen.OnClick = [this](vcl::TComponent*) { ButOpenClick(); };
    ButHe.OnClick = [this](vcl::TComponent*) { ButHeClick(); };
    ButDefaultValues1.OnClick = [this](vcl::TComponent*) { ButDefaultValues1Click(); };
    ButDefaultValues2.OnClick = [this](vcl::TComponent*) { ButDefaultValues2Click(); };
    for (int32_t tag = 1; tag <= 4; ++tag) {
        // The tag is captured by value: each handler keeps its own number after the loop variable
        // has gone.
        SoundList(tag).OnChange = [this, tag](vcl::TComponent*) { CBSoundEOEChange(tag); };
        TXMButton* dir[] = {&ButDir1, &ButDir2, &ButDir3, &ButDir4};
        dir[tag - 1]->OnClick = [this, tag](vcl::TComponent*) { ButDir1Click(tag); };
    }
    // The ASCOM and non-ASCOM boxes of one camera share a handler, so together they give one
    // warning and not two.
    CBMTCamera.OnClick = [this](vcl::TComponent*) { CBMTCameraClick(); };
    CBMTAscomCamera.OnClick = [this](vcl::TComponent*) { CBMTCameraClick(); };
    CBMTGuider.OnClick = [this](vcl::TComponent*) { CBMTGuiderClick(); };
    CBMTAscomGuider.OnClick = [this](vcl::TComponent*) { CBMTGuiderClick(); };
    CBPixelSize.OnClick = [this](vcl::TComponent*) { CBPixelSizeClick(); };
    CBSatuStars.OnClick = [this](vcl::TComponent*) { UpdateEnabledLooks(); };
    CBCut.OnClick = [this](vcl::TComponent*) { UpdateEnabledLooks(); };
    CBAutozoom.OnClick = [this](vcl::TComponent*) { CBAutozoomClick(); };
    CBVisuMode.OnChange = [this](vcl::TComponent*) { UpdateEnabledLooks(); };
    CBBinningIndex.OnChange = [this](vcl::TComponent*) { CBBinningIndexChange(); };
    CBFVisuMode.OnChange = [this](vcl::TComponent*) { CBFVisuModeChange(); };
    CBFVisuPalette.OnChange = [this](vcl::TComponent*) { EDFVMinChange(); };
    for (TNumEdit* edit : {&EDFVMin, &EDFVMax, &EdFVExp})
        edit->OnChange = [this](vcl::TComponent*) { EDFVMinChange(); };
    // The page control is both sender and context here, so the connection would last as long as it
    // does. The destructor cuts it explicitly.
    QObject::connect(&PCGUIOptions, &QTabWidget::currentChanged, &PCGUIOptions,
                     [this] { PCGUIOptionsChange(); });
    TimerTime.OnTimer = [this](vcl::TComponent*) { TimerTimeTimer(); };
}

vcl::TComboBox& TFormGUIOptions::SoundList(int32_t tag)
{
    vcl::TComboBox* lists[] = {&CBSoundEOE, &CBSoundEOS, &CBSoundTA, &CBSoundLGS};
    // The clamp keeps a stray tag within the array: 0 gives the first list and 9 the last.
    // SoundEdit does the same, so both still refer to the same event.
    return *lists[std::clamp(tag, 1, 4) - 1];
}

vcl::TEdit& TFormGUIOptions::SoundEdit(int32_t tag)
{
    vcl::TEdit* edits[] = {&EdSoundEOE, &EdSoundEOS, &EdSoundTA, &EdSoundLGS};
    return *edits[std::clamp(tag, 1, 4) - 1];
}

// Fills the controls from the given structures, which may be the live options or ones read from a
// file. It changes no options, so what it shows takes effect through StoreControls.
void TFormGUIOptions::LoadControls(const TSoundOptions& sound, const TCameraOptions& camera,
                                   const TCameraImageOptions& cameraImage)
{
    // Setting a control can run its handler. The flag stops the four sound lists from playing
    // their sounds and the focus edits from writing half-loaded values back to the live options.
    loading_ = true;
    for (const auto& [box, field] : kOptionsCameraBoxes)
        (this->*box).SetChecked(camera.*field);
    for (const auto& [box, field] : kOptionsImageBoxes)
        (this->*box).SetChecked(cameraImage.*field);
    for (const auto& [edit, field] : kOptionsImageEdits)
        (this->*edit).SetValue(cameraImage.*field);
    // A stored index may come from a hand-edited settings file, so it is fitted to the list before
    // it is selected.
    CBMTMode.SetIndexClamped(camera.MultiThreadedMode);
    EDPixX.SetValue(camera.PixelSizeX);
    EDPixY.SetValue(camera.PixelSizeY);
    EdDelay.SetValue(camera.ExposureDelayMS);
    CBVisuMode.SetIndexClamped(cameraImage.VMode);
    CBFVisuMode.SetIndexClamped(cameraImage.FocusVMode);
    CBFVisuPalette.SetIndexClamped(cameraImage.FocusVPalette);
    // The factor also takes over the older 2 x 2 and 3 x 3 switches; the
    // options themselves stay as they are until OK.
    TCameraImageOptions binning = cameraImage;
    CBBinningIndex.SetIndexClamped(binning.BinningFactor() - 1);
    CBBinningAverage.SetItemIndex(cameraImage.BinningAverage ? 1 : 0);
    for (int32_t tag = 1; tag <= 4; ++tag) {
        SoundList(tag).SetIndexClamped(sound.*kOptionsSoundModes[tag - 1]);
        SoundEdit(tag).SetText(QString::fromStdString(sound.*kOptionsSoundFiles[tag - 1]));
    }
    loading_ = false;
    // Handlers may have updated the looks during the load, while some controls still held old
    // values. This final pass works from the complete set.
    UpdateEnabledLooks();
}

// The reverse of LoadControls, writing to whichever structures are passed: the live ones for OK,
// temporary ones for Save. Entries that are dimmed because their box is unticked are stored too,
// so their values are kept for later.
void TFormGUIOptions::StoreControls(TSoundOptions& sound, TCameraOptions& camera,
                                    TCameraImageOptions& cameraImage)
{
    for (const auto& [box, field] : kOptionsCameraBoxes)
        camera.*field = (this->*box).Checked();
    for (const auto& [box, field] : kOptionsImageBoxes)
        cameraImage.*field = (this->*box).Checked();
    for (const auto& [edit, field] : kOptionsImageEdits)
        cameraImage.*field = (this->*edit).GetIntValue();
    // A list without a selection reports -1. The options hold valid indices from 0 up, so this and
    // the other lists fall back to their first item.
    camera.MultiThreadedMode = std::max(CBMTMode.ItemIndex(), 0);
    camera.PixelSizeX = EDPixX.GetValue();
    camera.PixelSizeY = EDPixY.GetValue();
    camera.ExposureDelayMS = EdDelay.GetIntValue();
    cameraImage.VMode = std::max(CBVisuMode.ItemIndex(), 0);
    cameraImage.FocusVMode = std::max(CBFVisuMode.ItemIndex(), 0);
    cameraImage.FocusVPalette = std::max(CBFVisuPalette.ItemIndex(), 0);
    cameraImage.BinningIndex = std::max(CBBinningIndex.ItemIndex(), 0);
    // The stored choice wins over the older switches from now on.
    cameraImage.BinningSet = true;
    cameraImage.BinningAverage = CBBinningAverage.ItemIndex() == 1;
    for (int32_t tag = 1; tag <= 4; ++tag) {
        sound.*kOptionsSoundModes[tag - 1] = std::max(SoundList(tag).ItemIndex(), 0);
        sound.*kOptionsSoundFiles[tag - 1] = SoundEdit(tag).Text().toStdString();
    }
}

// Works out from the current control states which edits apply. It keeps no state of its own and
// can be called after any change, as often as needed.
void TFormGUIOptions::UpdateEnabledLooks()
{
    vcl::SetControlsEnabledLook({&EDPixX, &EDPixY}, CBPixelSize.Checked());
    vcl::SetControlsEnabledLook({&EdSatu1, &EdSatu2}, CBSatuStars.Checked());
    vcl::SetControlsEnabledLook({&EdCutUp, &EdCutDown, &EdCutLeft, &EdCutRight}, CBCut.Checked());
    vcl::SetControlsEnabledLook({&EdVMin, &EdVMax, &EdVExp}, IsUserDefinedMode(CBVisuMode));
    vcl::SetControlsEnabledLook({&EDFVMin, &EDFVMax, &EdFVExp}, IsUserDefinedMode(CBFVisuMode));
    for (int32_t tag = 1; tag <= 4; ++tag)
        vcl::SetControlEnabledLook(SoundEdit(tag), SoundList(tag).ItemIndex() == kOptionsWavSound);
    EdZoom.setEnabled(!CBAutozoom.Checked());
    // Sum or average makes a difference once pixels are combined, so the choice is closed at index
    // 0, "None".
    CBBinningAverage.setEnabled(CBBinningIndex.ItemIndex() > 0);
}

void TFormGUIOptions::UpdateGUIControlInBackground()
{
    // Brings this one box in line after the option was changed elsewhere. The other controls are
    // not reloaded, as that would discard entries the user has not yet confirmed.
    CBMTCamera.SetChecked(GlobalOptions.Camera.MultiThreadedCCD);
}

// The mode is 0 for never, 1 for master and 2 for slave. It lives in the radio buttons and not in
// the option structures, so LoadControls and StoreControls do not touch it.
int32_t TFormGUIOptions::SyncMode() const
{
    if (RBSy2.isChecked()) return 1;
    if (RBSy3.isChecked()) return 2;
    return 0;
}

void TFormGUIOptions::SetSyncMode(int32_t mode)
{
    (mode == 1 ? RBSy2 : mode == 2 ? RBSy3 : RBSy1).setChecked(true);
}

void TFormGUIOptions::FormCreate()
{
    LoadControls(GlobalOptions.Sound, GlobalOptions.Camera, GlobalOptions.CameraImage);
    PCGUIOptions.SetActivePageIndex(0);
}

void TFormGUIOptions::FormShow()
{
    // Remembered for FormClose: the radio buttons are the sole holder of this setting in the form,
    // so cancelling needs the value from before.
    shownSync_ = SyncMode();
    // Each showing of the dialog may warn once for the main camera and once for the guider.
    cameraWarningArmed_ = true;
    guiderWarningArmed_ = true;
    // The form can reopen on the Misc page without a page change, so the clock is started from
    // here if needed.
    PCGUIOptionsChange();
}

void TFormGUIOptions::FormClose(vcl::TCloseAction& /*action*/)
{
    TimerTime.SetEnabled(false);
    // Every way of closing other than OK puts the session mode back, including closing the window
    // by its frame.
    if (ModalResult() != vcl::mrOk) SetSyncMode(shownSync_);
}

void TFormGUIOptions::FormDestroy()
{
    // The form is withdrawn here already, before its destructor runs. The destructor makes the
    // same test and then finds nothing to do.
    if (liveCameraOptions == this) liveCameraOptions = nullptr;
}

void TFormGUIOptions::ButOkClick()
{
    StoreControls(GlobalOptions.Sound, GlobalOptions.Camera, GlobalOptions.CameraImage);
    // The log is set up after storing, so that a change of the log box takes effect at once and
    // not at the next start.
    LogSetup(GlobalOptions.LogDir(), GlobalOptions.Camera.WriteLog);
    SetModalResult(vcl::mrOk);
}

void TFormGUIOptions::ButCaClick()
{
    // The dialog may be shown again without being created anew, so the controls are set back to
    // the options in force.
    LoadControls(GlobalOptions.Sound, GlobalOptions.Camera, GlobalOptions.CameraImage);
    SetModalResult(vcl::mrCancel);
}

void TFormGUIOptions::ButSaveClick()
{
    vcl::TFileDialogParams params;
    params.Filter = kCameraSettingsFilter;
    params.DefaultExt = "txt";
    params.OverwritePrompt = true;
    params.InitialDir = GlobalOptions.CameraSettingsDir();
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    // The controls are stored in temporary structures: saving a file writes what is on the screen
    // without committing it to the live options.
    TSoundOptions sound;
    TCameraOptions camera;
    TCameraImageOptions cameraImage;
    StoreControls(sound, camera, cameraImage);
    if (!SaveCameraSettingsFile(params.FileName, sound, camera, cameraImage)) vcl::ShowWriteErrorBox();
}

void TFormGUIOptions::ButOpenClick()
{
    vcl::TFileDialogParams params;
    params.Filter = kCameraSettingsFilter;
    params.DefaultExt = "txt";
    params.InitialDir = GlobalOptions.CameraSettingsDir();
    if (!vcl::UiServices().OpenFileDialog(params)) return;
    TSoundOptions sound;
    TCameraOptions camera;
    TCameraImageOptions cameraImage;
    LoadCameraSettingsFile(params.FileName, sound, camera, cameraImage);
    // The file's values go to the controls alone. The user can look them over and then commit them
    // with OK or drop them with Cancel.
    LoadControls(sound, camera, cameraImage);
}

void TFormGUIOptions::ButDir1Click(int32_t tag)
{
    vcl::TFileDialogParams params;
    params.Filter = kOptionsWavFilter;
    // The dialog starts from the file already entered. If it is cancelled, the edit keeps its
    // text.
    params.FileName = SoundEdit(tag).Text().toStdString();
    if (vcl::UiServices().OpenFileDialog(params))
        SoundEdit(tag).SetText(QString::fromStdString(params.FileName));
}

void TFormGUIOptions::CBSoundEOEChange(int32_t tag)
{
    // Choosing an entry plays it as a sample, using the file from the same row when the entry is
    // "WAV". Loading the controls must stay silent.
    if (!loading_) TSoundOptions::PlayKind(SoundList(tag).ItemIndex(), SoundEdit(tag).Text().toStdString());
    UpdateEnabledLooks();
}

void TFormGUIOptions::CBMTCameraClick()
{
    // The warning is for a user changing the setting with a camera connected. Changes made by
    // loading, or while the dialog is hidden, stay silent.
    if (loading_ || !isVisible() || !CameraConnected || !cameraWarningArmed_) return;
    // Disarmed before the box is shown, so that events handled while the box is open cannot bring
    // up a second one.
    cameraWarningArmed_ = false;
    vcl::ShowInfoBox("Control in background",
                     "Camera is already connected.\rIt's safer to change these options "
                     "while camera is not connected.");
}

void TFormGUIOptions::CBMTGuiderClick()
{
    // The guider has its own connection state and its own arming flag, so a warning for the main
    // camera does not use up this one.
    if (loading_ || !isVisible() || !GuiderConnected || !guiderWarningArmed_) return;
    guiderWarningArmed_ = false;
    vcl::ShowInfoBox("Control in background",
                     "Guider is already connected.\rIt's safer to change these options "
                     "while guider is not connected.");
}

void TFormGUIOptions::CBFVisuModeChange()
{
    // Switching the mode changes which edits apply as well as the picture, so the looks are
    // updated first and the live options after.
    UpdateEnabledLooks();
    EDFVMinChange();
}

// While FocusLive is set, changes to the focus display are written to the live options at once,
// without waiting for OK. The five values go together, whichever control changed. When FocusLive
// is off, they wait for StoreControls like the rest.
void TFormGUIOptions::EDFVMinChange()
{
    if (loading_ || !FocusLive) return;
    TCameraImageOptions& options = GlobalOptions.CameraImage;
    options.FocusVMode = std::max(CBFVisuMode.ItemIndex(), 0);
    options.FocusVMin = EDFVMin.GetIntValue();
    options.FocusVMax = EDFVMax.GetIntValue();
    options.FocusVExp = EdFVExp.GetIntValue();
    options.FocusVPalette = std::max(CBFVisuPalette.ItemIndex(), 0);
}

void TFormGUIOptions::ButDefaultValues1Click()
{
    // Sets the controls of this group and nothing else; the options follow with OK. ASCOM
    // background control is on for the guider but off for the main camera.
    CBMTCamera.SetChecked(true);
    CBMTGuider.SetChecked(true);
    CBMTAscomGuider.SetChecked(true);
    CBMTAscomCamera.SetChecked(false);
    CBShowTemp.SetChecked(false);
    CBMTMode.SetItemIndex(0);
}

void TFormGUIOptions::ButDefaultValues2Click()
{
    for (vcl::TCheckBox* box :
         {&CBPixelSize, &CBObservatory, &CBTempFoc, &CBPosFoc, &CBAirmass, &CBObjectName, &CBGainOffset})
        box->SetChecked(false);
    // The camera temperature is the one header entry that the defaults leave on.
    CBTempCCD.SetChecked(true);
}

void TFormGUIOptions::PCGUIOptionsChange()
{
    const bool misc = PCGUIOptions.ActivePageIndex() == kPageMisc;
    // The clock needs no ticks while its page is hidden, so the timer follows the active page.
    TimerTime.SetEnabled(misc);
    // Draws the time at once, as the first tick comes 100 ms later and the labels would be empty
    // or out of date until then.
    if (misc) TimerTimeTimer();
}

void TFormGUIOptions::TimerTimeTimer()
{
    PBUT.SetText(OptionsClockText(NowUTC()));
    PBLT.SetText(OptionsClockText(NowLocal()));
}

void TFormGUIOptions::ButHeClick()
{
    ShowHelpContext(kHelpContext);
}

} // namespace ov
