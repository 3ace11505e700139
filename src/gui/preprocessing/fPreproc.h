#pragma once

#include "base/TickTimer.h"
#include "documents/forms/IFormPreproc.h"
#include "preprocessing/PreprocExtraOperations.h"
#include "preprocessing/PreprocListEditor.h"
#include "preprocessing/PreprocPreview.h"
#include "preprocessing/TPPRecent.h"
#include "ui/Favourites.h"
#include "ui/FileSystemControls.h"
#include "ui/QKButton.h"
#include "ui/THintPanel.h"
#include "ui/TNumEdit.h"
#include "ui/TPageControl.h"
#include "ui/TQKLang.h"
#include "vcl/TComboBox.h"
#include "vcl/TEdit.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TMemo.h"
#include "vcl/TMenus.h"
#include "vcl/TPaintBox.h"
#include "vcl/TPanel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TImaPanel;
class TPreprocSession;

// The preprocessing window: the six file lists of a run (light frames,
// darks, flats, flat-darks, bias, a defect map) with the file browser they
// are filled from, and the options of the run on four pages. It runs
// nothing itself: a run shows it modally and starts when it closes with OK,
// then reads the program's set-up (TPreprocSession), which the window's
// controls show and edit. Made by the first run and kept to the end.
class TFormPreproc : public vcl::TForm, public IFormPreproc
{
public:
    static constexpr int32_t kPageFiles = 0;
    static constexpr int32_t kPageOptions = 1;
    static constexpr int32_t kPageQuality = 2;
    static constexpr int32_t kPageExtra = 3;
    // The right marker of the arrangements (Panel2) stands this far inside
    // the page control's right edge.
    static constexpr int32_t kRightMarkerInset = 12;

    explicit TFormPreproc(QWidget* parent = nullptr);
    ~TFormPreproc() override;

    TPageControl PageControl1{this};
    QWidget TabFiles{this};
    QWidget TabOptions{this};
    QWidget TabQuality{this};
    QWidget TabExtra{this};

    // --- Files: the browser ---
    TMyDrvComboBox CBDrive{&TabFiles};
    TMyDirListBox LBDir{&TabFiles};
    TMyFilComboBox CBFilter{&TabFiles};
    TMyFileListBox LBFiles{&TabFiles};
    TXMButton ButPreprocDir{&TabFiles};
    TXMButton ButRefresh{&TabFiles};
    TXMButton ButFav{&TabFiles};
    THintPanel PanHint{&TabFiles};
    // The choice of an image list's light or filter section.
    vcl::TPanel PanelILP{&TabFiles};
    vcl::TLabel LabILP{&PanelILP};
    vcl::TListBox LBFilterILP{&PanelILP};
    TXMButton ButILPClose{&PanelILP};

    // --- Files: the lists, by kind ---
    vcl::TPanel PanImages{&TabFiles};
    vcl::TLabel LabImages{&PanImages};
    TXMButton ButImagesMode{&PanImages};
    vcl::TListBox LBImages{&PanImages};
    vcl::TPanel PanDark{&TabFiles};
    vcl::TLabel LabDark{&PanDark};
    TXMButton ButDarkMode{&PanDark};
    vcl::TListBox LBDark{&PanDark};
    vcl::TPanel PanFlat{&TabFiles};
    vcl::TLabel LabFlat{&PanFlat};
    TXMButton ButFlatMode{&PanFlat};
    vcl::TListBox LBFlat{&PanFlat};
    vcl::TPanel PanFDark{&TabFiles};
    vcl::TLabel LabFDark{&PanFDark};
    TXMButton ButFDarkMode{&PanFDark};
    vcl::TListBox LBFDark{&PanFDark};
    vcl::TPanel PanBias{&TabFiles};
    vcl::TLabel LabBias{&PanBias};
    TXMButton ButBiasMode{&PanBias};
    vcl::TListBox LBBias{&PanBias};
    vcl::TGroupBox GBScaledDarks{&PanBias};
    TMyChkBox CBDfoIm{&GBScaledDarks};
    TMyChkBox CBDfoFl{&GBScaledDarks};
    TMyChkBox CBDfoAdu{&GBScaledDarks};
    TNumEdit EdDfoAdu{&GBScaledDarks};

    // --- Options ---
    vcl::TGroupBox GBImages{&TabOptions};
    TMyChkBox CBShowMasters{&GBImages};
    TMyChkBox CBAsk{&GBImages};
    TMyChkBox CBKeep{&GBImages};
    TMyChkBox CBSave{&GBImages};
    TMyChkBox CBRemoveNegative{&GBImages};
    TMyChkBox CBResult16bit{&GBImages};
    TMyChkBox CBResultFloat{&GBImages};
    vcl::TGroupBox GBAlign{&TabOptions};
    TMyRadButton RBAutoAlign{&GBAlign};
    TMyRadButton RBManualAlign{&GBAlign};
    TMyRadButton RBNoneAlign{&GBAlign};
    TMyChkBox CBCopyMissingBorders{&GBAlign};
    TMyChkBox CBFractional{&GBAlign};
    TMyChkBox CBCutMissingBorders{&GBAlign};
    TMyChkBox CBMinorPn{&GBAlign};
    // Following a moving object: the mode and its two panels.
    vcl::TComboBox CBFollowMode{&GBAlign};
    vcl::TPanel PanFollowObs{&GBAlign};
    vcl::TLabel LabMm{&PanFollowObs};
    TNumEdit EdMm{&PanFollowObs};
    vcl::TLabel LabMmUnit{&PanFollowObs};
    vcl::TLabel LabMa{&PanFollowObs};
    TNumEdit EdMa{&PanFollowObs};
    vcl::TLabel LabScale{&PanFollowObs};
    TNumEdit EdSX{&PanFollowObs};
    TNumEdit EdSY{&PanFollowObs};
    vcl::TLabel LabSA{&PanFollowObs};
    TNumEdit EdSA{&PanFollowObs};
    vcl::TLabel LabSADegree{&PanFollowObs};
    vcl::TLabel LabObsName{&PanFollowObs};
    TXMButton ButObsOpen{&PanFollowObs};
    TXMButton ButMotFind{&PanFollowObs};
    TMyChkBox CBMotFlipped{&PanFollowObs};
    vcl::TPanel PanFollowImg{&GBAlign};
    vcl::TLabel LabImg1{&PanFollowImg};
    vcl::TLabel LabImg2{&PanFollowImg};
    vcl::TLabel LabMotPixel{&PanFollowImg};
    vcl::TLabel LabMotX{&PanFollowImg};
    TNumEdit EdMotX{&PanFollowImg};
    vcl::TLabel LabMotY{&PanFollowImg};
    TNumEdit EdMotY{&PanFollowImg};
    TXMButton ButMotCalc{&PanFollowImg};
    vcl::TGroupBox GBColor{&TabOptions};
    TMyChkBox CBDemosaicRGB{&GBColor};
    TMyChkBox CBDemosaicCMY{&GBColor};
    TMyChkBox CBFlatDemosaic{&GBColor};
    vcl::TGroupBox GBSave{&TabOptions};
    vcl::TEdit EdSaveDir{&GBSave};
    TXMButton ButSaveDir{&GBSave};
    vcl::TGroupBox GBMisc{&TabOptions};
    TMyChkBox CBReport{&GBMisc};
    TMyChkBox CBStarStats{&GBMisc};
    TMyChkBox CBMT{&GBMisc};
    vcl::TGroupBox GBActive{&TabOptions};
    vcl::TMemo MemoOpt{&GBActive};
    TXMButton ButDefaultOptions{&TabOptions};

    // --- Quality ---
    vcl::TGroupBox GBReject{&TabQuality};
    TMyChkBox CBRjRound{&GBReject};
    TNumEdit EdRjRound{&GBReject};
    TMyChkBox CBRjFwhm{&GBReject};
    TNumEdit EdRjFwhm{&GBReject};
    TMyChkBox CBRjPla{&GBReject};
    TNumEdit EdRjPla{&GBReject};
    TMyChkBox CBRjPSNR{&GBReject};
    TNumEdit EdRjPSNR{&GBReject};
    TMyChkBox CBRjBackground{&GBReject};
    TNumEdit EdRjBackground{&GBReject};
    vcl::TGroupBox GBNormalize{&TabQuality};
    vcl::TLabel LabNormDarks{&GBNormalize};
    TMyChkBox CBNormalizeDarks{&GBNormalize};
    vcl::TComboBox CBNormalizeMethodDarks{&GBNormalize};
    TNumEdit EdSigmaDarks{&GBNormalize};
    vcl::TLabel LabNormFlats{&GBNormalize};
    TMyChkBox CBNormalizeFlats{&GBNormalize};
    vcl::TComboBox CBNormalizeMethodFlats{&GBNormalize};
    TNumEdit EdSigmaFlats{&GBNormalize};
    vcl::TLabel LabNormBias{&GBNormalize};
    TMyChkBox CBNormalizeBias{&GBNormalize};
    vcl::TComboBox CBNormalizeMethodBias{&GBNormalize};
    TNumEdit EdSigmaBias{&GBNormalize};
    vcl::TGroupBox GBWeigh{&TabQuality};
    TMyChkBox CBNormalizeImages{&GBWeigh};
    vcl::TComboBox CBNormalizeMethodImages{&GBWeigh};
    TMyChkBox CBWeightSN{&GBWeigh};
    TNumEdit EdWeightSN{&GBWeigh};
    vcl::TLabel LabWeightSN{&GBWeigh};
    TMyChkBox CBWeightRoun{&GBWeigh};
    TNumEdit EdWeightRoun{&GBWeigh};
    vcl::TLabel LabWeightRoun{&GBWeigh};
    TMyChkBox CBWeightFWHM{&GBWeigh};
    TNumEdit EdWeightFWHM{&GBWeigh};
    vcl::TLabel LabWeightFWHM{&GBWeigh};
    vcl::TGroupBox GBSigmaImages{&TabQuality};
    vcl::TLabel LabSigmaImages{&GBSigmaImages};
    TNumEdit EdSigmaImages{&GBSigmaImages};
    vcl::TGroupBox GBActive2{&TabQuality};
    vcl::TMemo MemoOpt2{&GBActive2};
    vcl::TGroupBox GBHints{&TabQuality};
    vcl::TMemo MemoHint{&GBHints};
    TXMButton ButDefaultQuality{&TabQuality};

    // --- Extra ---
    vcl::TGroupBox GBResize{&TabExtra};
    TMyChkBox CBImResize{&GBResize};
    vcl::TLabel LabResizeX{&GBResize};
    TNumEdit EdResizeX{&GBResize};
    vcl::TLabel LabResizeY{&GBResize};
    TNumEdit EdResizeY{&GBResize};
    TMyChkBox CBImDrizzle{&GBResize};
    TMyChkBox CBDrizzleLowPass{&GBResize};
    vcl::TGroupBox GBCutBorders{&TabExtra};
    TNumEdit EdBU{&GBCutBorders};
    TNumEdit EdBD{&GBCutBorders};
    TNumEdit EdBL{&GBCutBorders};
    TNumEdit EdBR{&GBCutBorders};
    TMyChkBox CBImCutBorders{&GBCutBorders};
    TPreprocExtraOperations Filters{this, &TabExtra};
    vcl::TGroupBox GBDefect{&TabExtra};
    TMyChkBox CBDmapIm{&GBDefect};
    TMyChkBox CBDmapFl{&GBDefect};
    vcl::TLabel LabDefectMethod{&GBDefect};
    vcl::TComboBox CBDefectMapMode{&GBDefect};
    vcl::TListBox LBDefect{&GBDefect};
    TXMButton ButOpenDefectMap{&GBDefect};
    vcl::TGroupBox GBTemp{&TabExtra};
    vcl::TEdit EdTempDir{&GBTemp};
    TXMButton ButTempDir{&GBTemp};

    // --- Bottom bar ---
    vcl::TPanel PanelBottom{this};
    TXMButton ButHe{&PanelBottom};
    TXMButton ButReset{&PanelBottom};
    TXMButton ButOK{&PanelBottom};
    TXMButton ButCa{&PanelBottom};
    TXMButton ButPreview{&PanelBottom};
    TXMButton ButOpenPre{&PanelBottom};
    TXMButton ButSavePre{&PanelBottom};
    vcl::TComboBox CBRecent{&PanelBottom};
    TNumEdit EdMode{&PanelBottom};

    // --- Menus ---
    vcl::TPopupMenu PMenuImages{this};
    vcl::TPopupMenu PMenuDarkFlat{this};
    vcl::TPopupMenu PMenu{this};
    vcl::TMenuItem Delete1{this};
    vcl::TMenuItem DeleteAll1{this};
    vcl::TMenuItem Cut1{this};
    vcl::TMenuItem Copy1{this};
    vcl::TMenuItem CopyAll1{this};
    vcl::TMenuItem Paste1{this};
    vcl::TMenuItem Sort1{this};
    vcl::TMenuItem OpenImages1{this};
    vcl::TMenuItem NewSession1{this};
    vcl::TPopupMenu PMFav{this};
    TQKLang QKLang1{this};

    // --- Files: the preview, the header box and the arrangements ---
    TImaPanel* ImgPanel = nullptr;
    vcl::TListBox LBHeader{&TabFiles};
    vcl::TLabel LabHeader{&TabFiles};
    vcl::TPanel PanBoxMode{&TabFiles};
    TXMButton ButBoxMode{&PanBoxMode};
    vcl::TPopupMenu PMenuBox{this};
    vcl::TMenuItem BoxDark1{this};
    vcl::TMenuItem BoxBias1{this};
    vcl::TMenuItem BoxHeader1{this};
    vcl::TMenuItem BoxNone1{this};
    vcl::TPanel PanStack{&TabFiles};
    TXMButton ButStackAll{&PanStack};
    TXMButton ButStackDark{&PanStack};
    TXMButton ButStackFlat{&PanStack};
    TXMButton ButStackFDark{&PanStack};
    TXMButton ButStackBias{&PanStack};
    // Invisible markers of the arrangements' reference edges.
    vcl::TPanel Panel1{&TabFiles};
    vcl::TPanel Panel2{&TabFiles};
    vcl::TPaintBox PSOptions{&TabOptions};
    vcl::TPaintBox PSQuality{&TabQuality};
    vcl::TPaintBox PSExtra{&TabExtra};
    TPreprocPreview Preview{true};
    // Box content (0 bias panel, 1 header, 2 none) and the arrangements
    // outside and in preview, kept in the options.
    int32_t ThreeMode = 0;
    int32_t LayoutModeNormal = 0;
    int32_t LayoutModePreview = 1;

    // --- The preview ---
    void ButPreviewClick();
    bool PreviewMode() const { return Preview.PreviewMode; }
    void PreviewFile(const std::string& path);
    // The focused list's current entry, when it holds entries.
    void PreviewSelectedFile(int32_t kind);
    void ShowFileHeader(const std::string& path);
    void ResetPreviewImage();
    void ReleaseLargePreview();
    void RenderPreview();
    void PaintPreview();
    const vcl::TBitmap& PreviewSurface() const { return previewSurface_; }
    // The reject cross over the preview (pen 5, 224/128/80), on the screen
    // at once.
    void DrawRejectCross();
    // The preview painted again now (a crossed-out file's cross with it).
    void RepaintPreview();
    // The preview's keys while the panel has the focus; true when taken.
    bool PreviewKeyDown(int32_t key, Qt::KeyboardModifiers modifiers);
    // A wheel step over the focused panel: Down one step down.
    void PreviewWheel(bool down, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
    void ApplyLayout();
    void ShowPanelsForMode(int32_t kind);
    void ButBoxModeClick();
    // Choice 0 "Dark frame", 1 "Bias (Scaled darks)", 2 "FITS Header", 3 "None".
    void ChooseBoxMode(int32_t choice);
    // Kind 0 "All", else the list shown alone.
    void ButStackClick(int32_t kind);
    void EdModeChange();

    // The window's decisions on the set-up's lists.
    TPreprocListEditor Lists;
    TPPRecent Recent;
    TFavourites Favourites;

    // --- IFormPreproc ---
    void DocumentClosing(TAstroDocument* document) override;
    bool ExecuteForRun(int32_t mode) override;

    // --- Operations of the window ---
    vcl::TListBox* ListBox(int32_t kind);
    // The list kind of a list box, -1 for another control.
    int32_t KindOf(const QObject* list) const;
    void RemoveDocumentEntry(const std::string& displayName);
    void UpdateListLabel(int32_t kind);
    // The list box shows its list of the set-up again.
    void ShowList(int32_t kind);
    void SetBatchPhotometryMode(int32_t mode);
    std::string TempFolder() const;
    void DeleteTempFiles();
    void SaveDiskInfo();
    void ChangeFolder(const std::string& folder);
    bool LoadImageListFile(const std::string& fileName);
    void LoadSessionFile(const std::string& fileName);
    void ReportMissingFiles(const std::vector<std::string>& missing);
    // The one way entries reach a list (LBImagesDragDrop): from names, from
    // the folder list (its folder's files) or from the file list (its
    // selected, unmarked items; FromKey adds the current one when at most one
    // is selected).
    void AddNames(int32_t kind, const std::vector<std::string>& names);
    void AddFromFolderList(int32_t kind);
    void AddFromFileList(int32_t kind, bool fromKey);
    std::string ImagesCombineModeName() const;

    // The set-up into the controls (code changes: no reactions) and back.
    void SessionToControls();
    void ControlsToSession();
    // The same without the lists (a list of thousands is not rebuilt for
    // an option).
    void OptionsToControls();
    // The "Active options" memo, its copy and the hints, unless suspended.
    void UpdateActiveOptions();
    // The enable and colour rules of the option pages.
    void UpdateEnables();
    bool MemoSuspended() const { return memoSuspended_; }
    bool AllowDuplicates() const { return Lists.AllowDuplicates; }
    // The last choice of a mode button's menu: kind 0 the light frames.
    void ChooseMode(int32_t kind, int32_t mode);

    // --- Handlers ---
    void ButOKClick();
    void ButCaClick();
    void ButResetClick();
    void ButOpenPreClick();
    void ButSavePreClick();
    void ButOpenDefectMapClick();
    void ModeButtonClick(int32_t kind);
    void LabImagesMouseDown(Qt::KeyboardModifiers modifiers);
    void PMenuPopup();
    void ListKeyDown(int32_t kind, int32_t& key, Qt::KeyboardModifiers modifiers);
    // A key of the browser's file list; true when it did something. Key
    // becomes 0 when its character must not reach the list's search.
    bool FileListKeyDown(int32_t& key, Qt::KeyboardModifiers modifiers);

    // --- The file browser ---
    // The path of browser item Index: folder + name, an open-image entry
    // as it is.
    std::string BrowserItemPath(int32_t index) const;
    // A marked item (drawn struck through) never goes into a list.
    bool BrowserItemMarked(int32_t index) const;
    void SetBrowserItemMarked(int32_t index, bool marked);
    // A double click on item Index selects its numbered series.
    void SelectBrowserSeries(int32_t index);
    // Offers the light or filter sections of the image list on display.
    void ShowImageListChoice(const std::vector<std::string>& sections);
    void HideImageListChoice();

    // --- Following a moving object ---
    void UpdateMotionPanels();
    void PrepareMotionCalc();
    void ShowObservatory(const std::string& name);
    void ButMotFindClick();
    void ButMotCalcClick();
    void ButObsOpenClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormClose(vcl::TCloseAction& action) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildFilesPage();
    void BuildOptionsPage();
    void BuildQualityPage();
    void BuildExtraPage();
    void BuildBottomBar();
    void BuildMenus();
    void ConnectHandlers();
    void ConnectOptionHandlers();
    void OptionChanged();
    // A press on "Auto alignment" while it is chosen shows its dialog again.
    bool AutoAlignPressedAgain(QObject* watched, QEvent* event);
    void BuildBrowser();
    void ConnectBrowserHandlers();
    // The file list's mouse, keys and hint; true when the event is used up.
    bool BrowserEventFilter(QObject* watched, QEvent* event);
    void BrowserFileChosen();
    // The page whose controls take a desktop drop now: the Files or the
    // Extra page when shown, else none.
    QWidget* DropPage();
    void BuildMotionPanels();
    void ConnectMotionHandlers();
    // The motion controls' values from the observatory options.
    void LoadObservatoryScales();
    // The translated mode names, the choice kept.
    void RebuildFollowModes();
    void MotionControlsToSession();
    void MotionSessionToControls();
    void ShowListCaption(int32_t kind);
    TXMButton* ModeButton(int32_t kind);
    void ShowModeCaption(int32_t kind);
    // The list whose menu is open.
    int32_t menuKind_ = kListNone;
    static constexpr int32_t kListNone = -1;

    std::array<vcl::TListBox*, 6> lists_{};
    std::array<vcl::TLabel*, 5> labels_{};
    int32_t modeMenuKind_ = 0;
    bool syncing_ = false;
    bool memoSuspended_ = true;
    TTickTimer modeClicks_;

    // The preview (fPreprocPreview.cpp).
    void BuildPreview();
    void PreviewFormShow();
    void ApplyPreviewMode();
    void PaintPageShade(vcl::TPaintBox& box);
    void MovePageContents(int32_t sign);
    vcl::TBitmap previewSurface_{1, 1, vcl::TPixelFormat::pf32bit};
    bool previewBoundsSaved_ = false;
    QRect previewSavedBounds_;
    bool pageOffsetKnown_ = false;
    TPoint pageOffset_;
    bool layoutRead_ = false;
    bool headerShownOnce_ = false;
    int32_t stackKind_ = 0;
    TTickTimer boxClicks_;
    // Widths and places at creation that the arrangements start from.
    int32_t folderWidth0_ = 0;
    int32_t fileWidth0_ = 0;
    int32_t imagesWidth0_ = 0;
    int32_t panelWidth0_ = 0;
    int32_t fileListHeight0_ = 0;
    // The menu items made from tables, freed with the form.
    std::vector<std::unique_ptr<vcl::TMenuItem>> madeItems_;
};

// The preprocessing run makes the window through vcl::TFormFactory on its
// first use.
void InstallFormPreproc();

} // namespace ov
