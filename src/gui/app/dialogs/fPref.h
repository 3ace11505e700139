#pragma once

#include "atlas/IFormOptions.h"
#include "documents/drawing/TImg32.h"
#include "ui/QKButton.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TMemo.h"
#include "vcl/TPaintBox.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TFormWorldMap;
class TObservatoryOptions;

// What the options dialog changes outside itself: the main window's looks,
// the image windows and the atlas. The program's targets reach the main
// window, the image windows and the atlas when they exist; tests record.
struct TOptionsTargets
{
    std::function<void(int32_t)> SetIconsMode;
    std::function<void(int32_t)> SetButtonsMode;
    std::function<void(double)> SetDesktopBrightness;
    // The main window's "Black border" item loses its check.
    std::function<void()> UncheckBlackBorder;
    std::function<void(bool)> SetInfoFontAll;
    std::function<void(int32_t)> SetTabStyleAll;
    std::function<void()> RedrawAll;
    // After OK with a new site: the atlas's ephemerides, then its redraw;
    // nothing while there is no atlas.
    std::function<void()> SiteChanged;
};
TOptionsTargets ProgramOptionsTargets();

// The "Options" dialog: the general options on six pages. It edits copies:
// the controls are filled from the options at creation and by Cancel, the
// values other windows change are filled again at each show, and only OK
// writes them back. Icons, button style, big fonts and the two brightnesses
// are previewed while the user changes them and put back by Cancel.
//
//   FormOptions()->ShowOptions();          // the main window's "Options"
//   FormOptions()->ShowObservatoryPage();  // a dialog that needs the site
class TFormOptions : public vcl::TForm, public IFormOptions
{
public:
    explicit TFormOptions(QWidget* parent = nullptr);
    ~TFormOptions() override;

    TOptionsTargets Targets = ProgramOptionsTargets();

    TPageControl PCOptions{this};
    QWidget TabMain;
    QWidget TSFiles;
    QWidget TabStars;
    QWidget TabObservatory;
    QWidget TabMPC;
    QWidget TabRaw;

    // "Options"
    TMyChkBox CBDupOne{&TabMain}, CBDupTwo{&TabMain}, CBDupRot{&TabMain}, CBDupResize{&TabMain},
        CBDupCrop{&TabMain};
    QWidget PanOutside{&TabMain};
    TMyRadButton RbConstant{&PanOutside}, RbBackground{&PanOutside};
    TNumEdit EdOutside{&TabMain};
    TMyChkBox CBFracShift{&TabMain};
    vcl::TLabel LabUndo32{&TabMain}, LabUndo64{&TabMain};
    TNumEdit EdUndo32{&TabMain}, EdUndo64{&TabMain};
    TMyChkBox CBSSE{&TabMain}, CBMT{&TabMain}, CBFitZoom{&TabMain}, CBBigFonts{&TabMain};
    TNumEdit EdLumDesktop{&TabMain}, EdLumWindow{&TabMain};
    vcl::TComboBox CBIcons{&TabMain}, CBButtons{&TabMain};
    QWidget PanWheel{&TabMain};
    TMyRadButton RBWheelVisu{&PanWheel}, RBWheelZoom{&PanWheel};
    TMyChkBox CBZoomWithCTRL{&TabMain}, CBCoordsHMS{&TabMain}, CBCoordsDegrees{&TabMain}, CBZoom100{&TabMain};
    TXMButton ButWindowsDPI{&TabMain};
    TNumEdit EdMarkerSize{&TabMain};
    vcl::TEdit EdMarkerColor{&TabMain};
    TXMButton ButMarkerColor{&TabMain};
    TMyChkBox CBMarkScale{&TabMain}, CBMarkSun{&TabMain}, CBMarkEQGrid{&TabMain}, CBMarkCoordinates{&TabMain};
    TNumEdit EdEquGrid{&TabMain}, EdGridX{&TabMain}, EdGridY{&TabMain};
    vcl::TEdit EdGridColor{&TabMain};
    TXMButton ButGridColor{&TabMain};
    vcl::TComboBox CBFontName{&TabMain};
    TNumEdit EdFontSize{&TabMain};
    TXMButton ButFontB{&TabMain}, ButFontI{&TabMain};
    TMyChkBox CBMarkSave{&TabMain};
    TNumEdit EdMarkerSaveSize{&TabMain}, EdMarkerSaveOpacity{&TabMain}, EdMarkerSaveFade{&TabMain};
    vcl::TLabel LabFade{&TabMain};
    TXMButton ButDefaultsOpt{&TabMain};

    // "Files"
    vcl::TEdit EdOpenDir{&TSFiles}, EdSaveDir{&TSFiles}, EdUserFiles{&TSFiles};
    TXMButton ButOpenDir{&TSFiles}, ButSaveDir{&TSFiles}, ButBrowseUserFiles{&TSFiles};
    TMyChkBox CBRememberFolder{&TSFiles};
    TNumEdit EdCompJpeg{&TSFiles};
    TMyChkBox CBOpenAsFloat{&TSFiles}, CBCompFits{&TSFiles};
    TXMButton ButFitsCompress{&TSFiles};
    TMyChkBox CBCompExt{&TSFiles}, CBSaveHistory{&TSFiles}, CBFastSavePNG{&TSFiles}, CBRowOrderFits{&TSFiles},
        CBUnsignedFits{&TSFiles};
    TNumEdit EdFitsTimeOff{&TSFiles};
    TXMButton ButDefaultFiles{&TSFiles};

    // "Stars"
    TNumEdit EdReadout{&TabStars}, EdGain{&TabStars}, EdDarkCurrent{&TabStars};
    TMyChkBox CBReadSNFromObs{&TabStars};
    vcl::TGroupBox GBPhotometry{&TabStars};
    vcl::TPaintBox PBRing{&GBPhotometry};
    TNumEdit EdDiameter1{&GBPhotometry}, EdRadius2{&GBPhotometry}, EdRadius3{&GBPhotometry};
    TMyChkBox CBIterBkg{&GBPhotometry}, CBRingsOnlyZoomed{&GBPhotometry}, CBDrawR2{&GBPhotometry},
        CBDrawR3{&GBPhotometry};
    TNumEdit EdFwmin{&TabStars}, EdFwmax{&TabStars}, EdSnMin{&TabStars}, EdPsnrMin{&TabStars};
    vcl::TEdit EdStarDatabase{&TabStars};
    TXMButton ButOpenDatabase{&TabStars};
    vcl::TComboBox CBStarsMissing{&TabStars};
    TXMButton ButDefaultStars{&TabStars};

    // "Observer"
    vcl::TGroupBox GBObservatory{&TabObservatory};
    vcl::TEdit EdObsOrigin{&GBObservatory}, EdObsObserver{&GBObservatory}, EdObsLon{&GBObservatory},
        EdObsLat{&GBObservatory};
    TXMButton ButWorldMap{&GBObservatory};
    TMyChkBox CBGeocentric{&GBObservatory};
    vcl::TEdit EdTeles{&GBObservatory};
    TNumEdit EdDiameter{&GBObservatory}, EdFocal{&GBObservatory};
    vcl::TEdit EdCamera{&GBObservatory};
    vcl::TLabel LabPixelScale{&GBObservatory}, LabPixelScale2{&GBObservatory};
    TNumEdit EdSX{&GBObservatory}, EdSY{&GBObservatory}, EdSA{&GBObservatory}, EdFieldX{&GBObservatory},
        EdFieldY{&GBObservatory};
    TXMButton ButOpenObs{&GBObservatory}, ButSaveObs{&GBObservatory};
    TMyChkBox CbImpObs{&TabObservatory}, CbImpIns{&TabObservatory}, CBFitsObs{&TabObservatory},
        CBFitsIns{&TabObservatory}, CBFitsDontOverwrite{&TabObservatory}, CBVisu{&TabObservatory},
        CBPoly{&TabObservatory}, CBFitsCreator{&TabObservatory};
    TXMButton ButDefaultFITS{&TabObservatory};

    // "MPC Report"
    QWidget PanMpcFormat{&TabMPC};
    TMyRadButton ButMpc80{&PanMpcFormat}, ButMpcAdes{&PanMpcFormat};
    vcl::TMemo MemoMpc80{&TabMPC}, MemoMpcAdes{&TabMPC};
    TXMButton ButResetMPC{&TabMPC};

    // "RAW images"
    vcl::TGroupBox GBRaw{&TabRaw};
    TMyChkBox CBRawEnable{&GBRaw};
    vcl::TEdit EdRawExt{&GBRaw};
    TNumEdit EdRawHeader{&GBRaw}, EdRawX{&GBRaw}, EdRawY{&GBRaw};
    vcl::TComboBox CBRawImageKind{&GBRaw}, CBRawBits{&GBRaw};
    TMyChkBox CBRawWordPC{&GBRaw}, CBRawUnsigned{&GBRaw}, CBRawFlip{&GBRaw}, CBRawPriority{&GBRaw};
    vcl::TGroupBox GBDslr{&TabRaw};
    vcl::TEdit EdExtDslr{&GBDslr};
    TMyChkBox CbDCSynth{&GBDslr}, CbDCBin{&GBDslr}, CbDCHQ{&GBDslr}, CbCameraWB{&GBDslr},
        CbSoftwareWB{&GBDslr};
    TXMButton ButDefaultRaw{&TabRaw};

    TXMButton ButOk{this}, ButCa{this}, ButHe{this};
    TQKLang QKLang1{this};

    // Shows the dialog modally (the first page when the RAW page was
    // current); the modal result.
    vcl::TModalResult ShowOptions();
    // The RAW page, modally.
    vcl::TModalResult ShowRawPage();
    // The Observer page, modally; a caller that needs the site checks the
    // result or the site's IsDefaultSite afterwards.
    vcl::TModalResult ShowObservatoryPage() override;
    // Lets the user pick an observatory file and reads it into Target; true
    // when a file was chosen. With ApplyToDialog the record is also shown on
    // the Observer page, and its gain and noise go at once into the star
    // options (and their edits) when the star options or the dialog ask for
    // observatory values. An unreadable file raises its error; Target is
    // then unchanged.
    bool LoadObservatoryFile(TObservatoryOptions& target, bool applyToDialog) override;
    void ShowStarOptions(const TStarOptions& stars) override;

    // Every control from the options, then the edit colours and the RAW
    // group's look.
    void ResetControls();
    void LoadFromOptions();
    // Every binding into the options (the grid pair only when touched).
    void StoreToOptions();
    // The values other windows change, into their controls again.
    void RefreshSharedValues();
    void ObservatoryToControls(const TObservatoryOptions& record);
    void ObservatoryFromControls(TObservatoryOptions& record);
    void UpdateEditColours();

    void ButOkClick();
    void ButCaClick();
    void ButHeClick();
    void PBRingPaint();
    void EdDiameter1Change();
    // The display rule of the marker, grid, ring and S/N controls.
    void EdGridXChange(vcl::TComponent* sender);
    void CBBigFontsClick();
    void CBIconsChange();
    void CBButtonsChange();
    void EdLumDesktopChange();
    void EdLumWindowChange();
    void CBMarkSaveClick();
    void CBCompFitsClick();
    void ButFitsCompressClick();
    void EdRawExtExit(vcl::TEdit& edit);
    void CBRawEnableClick();
    void CbDCSynthClick();
    void CbCameraWBClick();
    void CbSoftwareWBClick();
    void RbConstantClick();
    void RBWheelVisuClick();
    void CBGeocentricClick();
    void CBObsCoordsClick();
    void ButBrowseFolderClick(vcl::TEdit& edit);
    void ButBrowseUserFilesClick();
    void ButWindowsDPIClick();
    void ButGridColorClick();
    void ButMarkerColorClick();
    void ButFontBClick(TXMButton& button);
    void ButMpcAdesClick();
    void MemoMpcAdesChange();
    void ButResetMPCClick();
    void ButOpenDatabaseClick();
    void ButOpenObsClick();
    void ButSaveObsClick();
    void ButWorldMapClick();
    // A file dropped on the ADES memo: the first one is loaded when it is a
    // ".psv", ".txt" or ".ini" file; anything else beeps.
    void AdesMemoDrop(const std::vector<std::string>& files);
    void ButDefaultsOptClick();
    void ButDefaultFilesClick();
    void ButDefaultStarsClick();
    void ButDefaultFITSClick();
    void ButDefaultRawClick();

    // The flags of the user's changes since the dialog was shown.
    bool SiteChanged() const { return siteChanged_; }
    bool DisplayChanged() const { return displayChanged_; }
    bool GridTouched() const { return gridTouched_; }
    const TImg32& RingSurface() const { return ringSurface_; }
    TFormWorldMap* WorldMap() const { return worldMap_.get(); }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMainPage();
    void BuildFilesPage();
    void BuildStarsPage();
    void BuildObserverPage();
    // The header keyword boxes of the Observer page.
    std::array<TMyChkBox*, 8> ObserverHeaderBoxes();
    void BuildMpcPage();
    void BuildRawPage();
    void WireHandlers();
    void DrawRing(bool paint);
    void ApplyRawLook();
    void ApplyDslrLook();
    void ApplyMarkSaveLook();
    // The visible report memo.
    vcl::TMemo& VisibleMpcMemo();
    // Sender is a widget holding the focus.
    static bool HasFocus(vcl::TComponent* sender);
    static QString ScaleCaption(const QString& caption, int32_t percent);

    TImg32 ringSurface_{true};
    // Made at the first use of the world-map button.
    std::unique_ptr<TFormWorldMap> worldMap_;
    QString dpiCaption_;
    bool siteChanged_ = false;
    bool displayChanged_ = false;
    bool gridTouched_ = false;
    bool iconsPreviewed_ = false;
    bool buttonsPreviewed_ = false;
    bool fontsPreviewed_ = false;
    bool brightnessPreviewed_ = false;
    bool pixelScaleJoined_ = false;
};

// The one options dialog, made at start; null before.
TFormOptions* FormOptions();

} // namespace ov
