#pragma once

#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "vcl/TCheckBox.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TTimer.h"

#include <QRadioButton>
#include <QWidget>

#include <array>
#include <cstdint>

namespace ov {

class TCameraImageOptions;
class TCameraOptions;
class TSoundOptions;

// "Options" of the camera side: driver threading, the FITS header of new
// frames, how new frames and focus or guide frames are shown, software
// binning, flips and border cuts, sounds, the start offset, the clocks, the
// two-session synchronisation, what is remembered and the night log. The
// dialog edits the sound, camera and camera image options; only OK writes
// them back. It saves and opens them as a camera settings file.
//
//   options->FocusLive = focusWindowOpen;
//   options->CameraConnected = mainCamera.CameraOK();
//   if (options->ShowModal() == vcl::mrOk) session = options->SyncMode();
class TFormGUIOptions : public vcl::TForm
{
public:
    static constexpr int32_t kHelpContext = 1009;
    static constexpr int32_t kPageMisc = 3;

    explicit TFormGUIOptions(QWidget* parent = nullptr);
    ~TFormGUIOptions() override;

    // Set by the camera window before each showing.
    bool FocusLive = false;
    bool CameraConnected = false;
    bool GuiderConnected = false;

    TPageControl PCGUIOptions{this};
    QWidget TSCamera;
    QWidget TSImages;
    QWidget TSNotify;
    QWidget TSMisc;
    // Camera page.
    vcl::TCheckBox CBMTCamera{&TSCamera};
    vcl::TCheckBox CBMTGuider{&TSCamera};
    vcl::TCheckBox CBMTAscomCamera{&TSCamera};
    vcl::TCheckBox CBMTAscomGuider{&TSCamera};
    vcl::TComboBox CBMTMode{&TSCamera};
    vcl::TCheckBox CBShowTemp{&TSCamera};
    TXMButton ButDefaultValues1{&TSCamera};
    vcl::TGroupBox GBHeader{&TSCamera};
    vcl::TCheckBox CBPixelSize{&GBHeader};
    TNumEdit EDPixX{&GBHeader};
    TNumEdit EDPixY{&GBHeader};
    vcl::TCheckBox CBTempCCD{&GBHeader};
    vcl::TCheckBox CBObservatory{&GBHeader};
    vcl::TCheckBox CBTempFoc{&GBHeader};
    vcl::TCheckBox CBPosFoc{&GBHeader};
    vcl::TCheckBox CBAirmass{&GBHeader};
    vcl::TCheckBox CBObjectName{&GBHeader};
    vcl::TCheckBox CBGainOffset{&GBHeader};
    TXMButton ButDefaultValues2{&GBHeader};
    // Images page.
    vcl::TGroupBox GBVisu{&TSImages};
    vcl::TComboBox CBVisuMode{&GBVisu};
    TNumEdit EdVMin{&GBVisu};
    TNumEdit EdVMax{&GBVisu};
    TNumEdit EdVExp{&GBVisu};
    TNumEdit EdZoom{&GBVisu};
    vcl::TCheckBox CBAutozoom{&GBVisu};
    vcl::TGroupBox GBFVisu{&TSImages};
    vcl::TComboBox CBFVisuMode{&GBFVisu};
    TNumEdit EDFVMin{&GBFVisu};
    TNumEdit EDFVMax{&GBFVisu};
    TNumEdit EdFVExp{&GBFVisu};
    vcl::TComboBox CBFVisuPalette{&GBFVisu};
    vcl::TGroupBox GBSatu{&TSImages};
    vcl::TCheckBox CBSatuStars{&GBSatu};
    TNumEdit EdSatu1{&GBSatu};
    TNumEdit EdSatu2{&GBSatu};
    vcl::TGroupBox GBFormat{&TSImages};
    vcl::TCheckBox CBFlipH{&GBFormat};
    vcl::TCheckBox CBFlipV{&GBFormat};
    vcl::TCheckBox CBRotate180{&GBFormat};
    vcl::TCheckBox CBRotate90{&GBFormat};
    vcl::TCheckBox CBDemosaic{&GBFormat};
    vcl::TComboBox CBBinningIndex{&GBFormat};
    vcl::TComboBox CBBinningAverage{&GBFormat};
    vcl::TGroupBox GBCut{&TSImages};
    vcl::TCheckBox CBCut{&GBCut};
    TNumEdit EdCutUp{&GBCut};
    TNumEdit EdCutDown{&GBCut};
    TNumEdit EdCutLeft{&GBCut};
    TNumEdit EdCutRight{&GBCut};
    // Notify page: the four sounds, in the order end of exposure, end of
    // sequence, telescope arrived, lost guide star (tags 1 to 4).
    vcl::TGroupBox GBSound{&TSNotify};
    vcl::TComboBox CBSoundEOE{&GBSound};
    vcl::TComboBox CBSoundEOS{&GBSound};
    vcl::TComboBox CBSoundTA{&GBSound};
    vcl::TComboBox CBSoundLGS{&GBSound};
    vcl::TEdit EdSoundEOE{&GBSound};
    vcl::TEdit EdSoundEOS{&GBSound};
    vcl::TEdit EdSoundTA{&GBSound};
    vcl::TEdit EdSoundLGS{&GBSound};
    TXMButton ButDir1{&GBSound};
    TXMButton ButDir2{&GBSound};
    TXMButton ButDir3{&GBSound};
    TXMButton ButDir4{&GBSound};
    vcl::TCheckBox CBConfirmClosingOV{&TSNotify};
    vcl::TGroupBox GBSequences{&TSNotify};
    vcl::TCheckBox CBSeqConfirmAutosave{&GBSequences};
    vcl::TCheckBox CBSeqNameFromGoto{&GBSequences};
    // Misc page.
    TNumEdit EdDelay{&TSMisc};
    vcl::TGroupBox GBRemember{&TSMisc};
    vcl::TCheckBox CBCameraBinning{&GBRemember};
    vcl::TCheckBox CBGuiderBinning{&GBRemember};
    vcl::TCheckBox CBCameraExpo{&GBRemember};
    vcl::TCheckBox CBWinPosDevices{&GBRemember};
    vcl::TCheckBox CBWinPosScripts{&GBRemember};
    vcl::TCheckBox CBLogFiles{&TSMisc};
    vcl::TGroupBox GBSync{&TSMisc};
    QRadioButton RBSy1{&GBSync};
    QRadioButton RBSy2{&GBSync};
    QRadioButton RBSy3{&GBSync};
    vcl::TLabel PBUT{&TSMisc};
    vcl::TLabel PBLT{&TSMisc};
    vcl::TTimer TimerTime{this};
    // Below the pages.
    TXMButton ButOk{this};
    TXMButton ButCa{this};
    TXMButton ButSave{this};
    TXMButton ButOpen{this};
    TXMButton ButHe{this};

    // The chosen synchronisation of two sessions: 0 never, 1 master, 2 slave.
    int32_t SyncMode() const;

    void LoadControls(const TSoundOptions& sound, const TCameraOptions& camera,
                      const TCameraImageOptions& cameraImage);
    void StoreControls(TSoundOptions& sound, TCameraOptions& camera, TCameraImageOptions& cameraImage);
    void UpdateEnabledLooks();
    // CBMTCamera from the options.
    void UpdateGUIControlInBackground();

    // --- Handlers ---
    void ButOkClick();
    void ButCaClick();
    void ButSaveClick();
    void ButOpenClick();
    // Tag 1 to 4: the sound whose WAV file is chosen.
    void ButDir1Click(int32_t tag);
    void CBSoundEOEChange(int32_t tag);
    void CBMTCameraClick();
    void CBMTGuiderClick();
    void CBPixelSizeClick() { UpdateEnabledLooks(); }
    void CBFVisuModeChange();
    void EDFVMinChange();
    void CBAutozoomClick() { UpdateEnabledLooks(); }
    void CBBinningIndexChange() { UpdateEnabledLooks(); }
    void ButDefaultValues1Click();
    void ButDefaultValues2Click();
    void PCGUIOptionsChange();
    void TimerTimeTimer();
    void ButHeClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;

private:
    void BuildLayout();
    void WireEvents();
    void SetSyncMode(int32_t mode);
    vcl::TComboBox& SoundList(int32_t tag);
    vcl::TEdit& SoundEdit(int32_t tag);

    // Set while the controls are filled from code: their handlers only
    // refresh the looks.
    bool loading_ = false;
    // The synchronisation shown, put back unless OK closes the dialog.
    int32_t shownSync_ = 0;
    // One background warning per camera kind and showing.
    bool cameraWarningArmed_ = true;
    bool guiderWarningArmed_ = true;
};

// The dialog while it exists, else null.
TFormGUIOptions* FormGUIOptions();

} // namespace ov
