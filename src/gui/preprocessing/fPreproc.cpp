/*
 * Runs the life of the preprocessing window: building it, restoring its kept state, refreshing it
 * when shown, closing it with OK or Cancel, and loading or saving session files. The controls and
 * the shared PreprocSession() hold the same settings, so values are copied in a fixed direction:
 * ControlsToSession before OK or a save, SessionToControls after a load or on showing.
 * ExecuteForRun shows the window modally and tells the run whether it closed with OK. The memo of
 * active options is suspended while many values change at once.
 */
#include "preprocessing/fPreproc.h"

#include "app/HelpTopics.h"
#include "base/AutosaverForms.h"
#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "preprocessing/ExtraOperations.h"
#include "preprocessing/IFormBrowse.h"
#include "preprocessing/PreprocOptionRules.h"
#include "preprocessing/PreprocWindowRules.h"
#include "preprocessing/TPreprocSession.h"
#include "tools/DialogControls.h"
#include "ui/Translate.h"
#include "vcl/FormFactory.h"
#include "vcl/FormRegistry.h"
#include "vcl/UiServices.h"

#include <algorithm>
#include <filesystem>

namespace ov {

namespace {

constexpr const char* kPreprocRecentFile = "OVPreRecent.ini";
constexpr const char* kFavPreprocFile = "FavPreprocU.ini";

QString FormText(const std::string& text)
{
    return QString::fromStdString(text);
}

bool PreprocFolderExists(const std::string& folder)
{
    // The error_code overload reports a path that cannot be examined as "not a folder" instead of
    // throwing.
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error);
}

} // namespace

void InstallFormPreproc()
{
    // The new form is handed over as a unique_ptr to the interface, so ownership passes to the
    // receiver.
    vcl::TFormFactory<IFormPreproc>::Install(
        [] { return std::unique_ptr<IFormPreproc>(vcl::CreateForm<TFormPreproc>(nullptr)); });
}

// The list editor works on the shared session from the start, not on lists of the window's own.
TFormPreproc::TFormPreproc(QWidget* parent) : TForm(parent), Lists(PreprocSession())
{
    setObjectName("FormPreproc");
    KeyPreview = true;
    Position = vcl::poMainFormCenter;
    SetCaption("Preprocessing");
    // Both arrays keep the same order: light frames, darks, flats, flat-darks, bias. The defect
    // list comes last and has no entry in labels_.
    lists_ = {&LBImages, &LBDark, &LBFlat, &LBFDark, &LBBias, &LBDefect};
    labels_ = {&LabImages, &LabDark, &LabFlat, &LabFDark, &LabBias};
    PageControl1.setGeometry(0, 0, 980, 600);
    PageControl1.addTab(&TabFiles, "Files");
    PageControl1.addTab(&TabOptions, "Options");
    PageControl1.addTab(&TabQuality, "Quality");
    PageControl1.addTab(&TabExtra, "Extra");
    BuildFilesPage();
    BuildOptionsPage();
    BuildQualityPage();
    BuildExtraPage();
    BuildBottomBar();
    BuildMenus();
    BuildPreview();
    // The browser and the motion panels are built before their handlers are connected; keep that
    // order when adding controls.
    ConnectHandlers();
    ConnectOptionHandlers();
    BuildBrowser();
    BuildMotionPanels();
    ConnectBrowserHandlers();
    ConnectMotionHandlers();
    setFixedSize(980, 644);
    // Comes last, so FormPreproc() does not give out a half-built window.
    SetFormPreproc(this);
}

TFormPreproc::~TFormPreproc()
{
    // Cleared only while it still points here, so another window registered since then is not
    // lost.
    if (FormPreproc() == this) SetFormPreproc(nullptr);
    // The pages go one by one; each removal may change the page shown, and
    // the reaction to that reads controls that are gone already.
    QObject::disconnect(&PageControl1, nullptr, this, nullptr);
    // The controls go before the form's own parts: none of them may reach
    // its filter on the way, when the lists it looks at are gone already.
    for (vcl::TListBox* list : lists_) {
        // The list and its viewport are separate objects, and Qt delivers mouse events to the
        // viewport, so the filter has to come off both. Removing a filter that was not installed
        // does nothing.
        list->removeEventFilter(this);
        list->viewport()->removeEventFilter(this);
    }
    for (QObject* watched : {static_cast<QObject*>(&LabImages), static_cast<QObject*>(LBDir.viewport()),
                             static_cast<QObject*>(&LBFiles), static_cast<QObject*>(LBFiles.viewport()),
                             static_cast<QObject*>(&RBAutoAlign)})
        watched->removeEventFilter(this);
}

void TFormPreproc::BuildBottomBar()
{
    PanelBottom.setGeometry(0, 600, 980, 44);
    const std::pair<TXMButton*, const char*> buttons[] = {
        {&ButHe, "Help"},      {&ButReset, "Reset"}, {&ButPreview, "Preview"}, {&ButOpenPre, "Open"},
        {&ButSavePre, "Save"}, {&ButOK, "OK"},       {&ButCa, "Cancel"}};
    int32_t x = 8;
    for (const auto& [button, caption] : buttons) {
        button->SetText(caption);
        button->setGeometry(x, 8, 84, 28);
        // Buttons stand 90 apart, with a wide step after Save. From 8 on, Save lands at 368, OK at
        // 678 and Cancel at 768.
        x += button == &ButSavePre ? 310 : 90;
    }
    ButHe.SetBitmapKind(TBitmapKind::bkHelp);
    ButOK.SetBitmapKind(TBitmapKind::bkOk);
    ButCa.SetBitmapKind(TBitmapKind::bkCancel);
    ButOK.SetDefault(true);
    ButCa.Cancel = true;
    // The recent-files list fills the gap between Save and OK.
    const int32_t recentLeft = ButSavePre.geometry().right() + 1 + 8;
    // QRect::right() is one less than the true edge, hence the 1 added above. Save ends at 451, so
    // the list starts at 460 and is 678 - 8 - 460 = 210 wide.
    CBRecent.setGeometry(recentLeft, 10, ButOK.x() - 8 - recentLeft, 24);
    EdMode.setGeometry(700, 10, 40, 24);
    SetUpNumEdit(EdMode, 0, 2, 1, 0, true, 0);
    EdMode.setVisible(false);
}

void TFormPreproc::FormCreate()
{
    // Translation comes first, since the lines below add to captions or compose them from
    // translated parts.
    QKLang1.TranslateOwner();
    DeleteAll1.SetCaption(DeleteAll1.Caption() + "    ");
    // The form's kept values must be back before ControlsToSession copies the controls further
    // down.
    RestoreForm(GlobalAutosaver, *this);
    // Set after RestoreForm, so the value in the options wins over a restored one.
    CBFractional.SetChecked(GlobalOptions.Preprocessing.FractionalAlign);
    RebuildFollowModes();
    LoadObservatoryScales();

    CBFlatDemosaic.SetText(FormText(Translate("Flat field") + " RGB"));
    // The position of an item is the stored mode, 0 to 2, so the order must not change.
    CBDefectMapMode.ClearItems();
    CBDefectMapMode.AddItem(FormText(Translate("Image")));
    CBDefectMapMode.AddItem(FormText(Translate("Spectrum") + " X"));
    CBDefectMapMode.AddItem(FormText(Translate("Spectrum") + " Y"));

    Filters.FillAvailable();
    Filters.LoadFilterList(ExtraOperationsFileName());
    Filters.CBOperaClick();

    // The kept controls take their values into the set-up; the lists and the
    // defect map were set when the set-up was made.
    PreprocSession().CBFractional = CBFractional.Checked();
    ControlsToSession();
    // Set after ControlsToSession, so the stored mode is the one that stands. A value outside the
    // range is pulled in: 5 becomes 2, -1 becomes 0.
    PreprocSession().CBDefectMapMode = std::clamp(GlobalOptions.Preprocessing.DefectMapMode, 0, 2);

    try {
        Recent.LoadFromFile(GlobalOptions.ConfigDir() + kPreprocRecentFile);
    } catch (...) {
        // An unreadable store starts empty.
        Recent.Lines.clear();
    }
    std::vector<std::string> names;
    Recent.GetNames(names, Translate("Recent files") + " ...");
    CBRecent.ClearItems();
    for (const std::string& name : names)
        CBRecent.AddItem(FormText(name));
    CBRecent.SetItemIndex(0);
    // The opened list is 24 pixels wider than the box, which leaves more room for names.
    CBRecent.view()->setMinimumWidth(CBRecent.width() + 24);

    // The browser starts in the last folder images were opened from, else
    // in the preprocessing folder, with the image types last chosen.
    CBFilter.SetFilter(FormText(GlobalOptions.ImageFileFilter(true)));
    CBFilter.SetIndexClamped(GlobalOptions.Preprocessing.LastFilter);
    Lists.FilterItemText = CBFilter.Text().toStdString();
    const TFileOptions& files = GlobalOptions.Files;
    // The last folder may have been removed since, so it is tested before use. ChangeFolder tests
    // its argument again and keeps the present folder if that one is missing too.
    ChangeFolder(files.RememberLastFolder && PreprocFolderExists(files.LastOpenDir) ? files.LastOpenDir
                                                                                    : files.PreprocDir);

    setAcceptDrops(true);
    PageControl1.SetActivePageIndex(kPageFiles);
    try {
        Favourites.Init(GlobalOptions.ConfigDir() + kFavPreprocFile, &PMFav);
        // Runs after ChangeFolder because it takes the browser's current folder.
        Favourites.Load(LBDir.Directory());
        Favourites.UpdateMenu();
    } catch (...) {
        // A favourites file that cannot be read leaves the list empty.
    }
    for (vcl::TLabel* label : labels_) {
        QFont font = label->font();
        font.setPointSize(9);
        label->setFont(font);
    }
    for (vcl::TMemo* memo : {&MemoOpt, &MemoOpt2}) {
        QFont font = memo->font();
        font.setPointSize(10);
        memo->setFont(font);
    }
    SessionToControls();
    PrepareLook(true, true);
}

void TFormPreproc::FormShow()
{
    UpdateEnables();
    modeMenuKind_ = 0;
    HideImageListChoice();
    ButRefresh.Click();
    // Only an empty field is filled; a folder already entered stays.
    if (EdTempDir.Text().isEmpty()) EdTempDir.SetText(FormText(GlobalOptions.TempDir()));
    // The memo is suspended from construction until here. The flag has to drop before
    // SessionToControls, or a memo update made from there would be skipped.
    memoSuspended_ = false;
    SessionToControls();
    SaveDiskInfo();
    PrepareMotionCalc();
    // The browse window may not exist. If it does and has files selected, they replace the light
    // frames; an empty selection leaves the list as it was.
    if (IFormBrowse* browser = vcl::FindForm<IFormBrowse>()) {
        std::vector<std::string> files;
        browser->GetSelectedFiles(files);
        if (!files.empty()) {
            PreprocSession().Lists[kListImages] = files;
            ShowList(kListImages);
        }
    }
    // A single entry leaves nothing to choose, so the box is shown from two entries on.
    CBRecent.setVisible(CBRecent.ItemCount() > 1);
    PreviewFormShow();
}

void TFormPreproc::FormDestroy()
{
    Recent.SaveToFile(GlobalOptions.ConfigDir() + kPreprocRecentFile);
    Filters.SaveFilterList(ExtraOperationsFileName());
    // Without a file name there is nowhere to save the favourites.
    if (!Favourites.FileName().empty()) Favourites.Save();
}

bool TFormPreproc::ExecuteForRun(int32_t mode)
{
    SetBatchPhotometryMode(mode);
    // ShowModal returns when the window closes, and only OK lets the run start.
    return ShowModal() == vcl::mrOk;
}

void TFormPreproc::SetBatchPhotometryMode(int32_t mode)
{
    // Mode 0 is plain preprocessing. Other modes add batch photometry to the caption and hide the
    // mode button of the light frames.
    ButImagesMode.setVisible(mode == 0);
    SetCaption(FormText(mode == 0 ? Translate("Preprocessing")
                                  : Translate("Preprocessing") + " + " + Translate("Batch photometry")));
}

std::string TFormPreproc::TempFolder() const
{
    return PreprocSession().TempFolder();
}

void TFormPreproc::DeleteTempFiles()
{
    // The ov:: is needed: the bare name would find this member, which takes no argument.
    ov::DeleteTempFiles(TempFolder());
}

void TFormPreproc::SaveDiskInfo()
{
    // The save folder is read from its edit field, the temporary folder through the session.
    GBSave.SetText(FormText(DiskSpaceCaption(Translate("Save all images"), EdSaveDir.Text().toStdString())));
    GBTemp.SetText(FormText(DiskSpaceCaption(Translate("Temporary folder"), TempFolder())));
}

void TFormPreproc::ChangeFolder(const std::string& folder)
{
    // An empty or one-character path and a folder that does not exist are ignored, so the browser
    // stays where it is.
    if (folder.size() <= 1 || !PreprocFolderExists(folder)) return;
    LBDir.SetDirectory(folder);
    // Read back from the list box, so the editor holds the folder the browser really shows.
    Lists.BrowserFolder = LBDir.Directory();
}

void TFormPreproc::ButOKClick()
{
    // Must come first, so that PreprocOkClick decides on what the controls show now.
    ControlsToSession();
    std::vector<std::string> items;
    for (int32_t i = 0; i < CBRecent.ItemCount(); ++i)
        items.push_back(CBRecent.Item(i).toStdString());
    // StoreForm is passed as a callback, so the window's state is kept only if PreprocOkClick
    // calls it. A filter box without a selection counts as index 0.
    TPreprocOkContext context{Lists, Recent, items, std::max(0, CBFilter.ItemIndex()),
                              [this] { StoreForm(GlobalAutosaver, *this); }};
    Lists.BrowserFolder = LBDir.Directory();
    const TPreprocOkResult result = PreprocOkClick(context);
    // Done for each result, as the light frames may have changed during the call.
    ShowList(kListImages);
    switch (result) {
    case TPreprocOkResult::StayOnOptions:
        PageControl1.SetActivePageIndex(kPageOptions);
        // Returning before SetModalResult keeps the window open, on the page that needs attention.
        return;
    case TPreprocOkResult::StayOnFiles:
        PageControl1.SetActivePageIndex(kPageFiles);
        return;
    case TPreprocOkResult::CloseOk:
        Favourites.Add(LBDir.Directory());
        Favourites.UpdateMenu();
        break;
    case TPreprocOkResult::CloseCancel:
        break;
    }
    // Reached only when the window closes. The box is refilled from the vector that was given to
    // PreprocOkClick.
    CBRecent.ClearItems();
    for (const std::string& item : items)
        CBRecent.AddItem(FormText(item));
    CBRecent.SetItemIndex(0);
    CBRecent.setVisible(CBRecent.ItemCount() > 1);
    SetModalResult(result == TPreprocOkResult::CloseOk ? vcl::mrOk : vcl::mrCancel);
}

void TFormPreproc::ButCaClick()
{
    // Unlike ButOKClick, this does not copy the controls into the session first.
    PreprocCancelClick(Lists, false, std::max(0, CBFilter.ItemIndex()));
    SetModalResult(vcl::mrCancel);
}

void TFormPreproc::ButOpenPreClick()
{
    vcl::TFileDialogParams params;
    params.Filter = "Preprocessing files, *.txt|*.txt|ILP files, *.ilp|*.ilp|All files, *.*|*.*";
    params.InitialDir = GlobalOptions.PreprocessingDir();
    if (!vcl::UiServices().OpenFileDialog(params)) return;
    SetColourCameraHint(false);
    HideImageListChoice();
    // Takes the last four characters, in lower case on the next line, so "M31.ILP" is read as an
    // image list. Shorter names give an empty text and go to the session loader.
    std::string ext = params.FileName.size() >= 4 ? params.FileName.substr(params.FileName.size() - 4) : "";
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".ilp")
        LoadImageListFile(params.FileName);
    else
        LoadSessionFile(params.FileName);
}

void TFormPreproc::ButSavePreClick()
{
    // Makes the file match the window. It runs before the dialog, so the session is updated even
    // when the dialog is cancelled.
    ControlsToSession();
    vcl::TFileDialogParams params;
    params.Filter = "Preprocessing files, *.txt|*.txt|All files, *.*|*.*";
    params.DefaultExt = "txt";
    params.OverwritePrompt = true;
    params.InitialDir = GlobalOptions.PreprocessingDir();
    if (!vcl::UiServices().SaveFileDialog(params)) return;
    if (!PreprocSession().SaveSessionFile(params.FileName))
        vcl::UiServices().MessageBox(Translate("Preprocessing"),
                                     Translate("Cannot write file") + "\n" + params.FileName,
                                     vcl::MB_OK | vcl::MB_ICONERROR);
}

void TFormPreproc::LoadSessionFile(const std::string& fileName)
{
    // Suspended during the load, so the memo is not rebuilt from a half-read session.
    memoSuspended_ = true;
    SetCaption(FormText(Translate("Preprocessing")));
    SetColourCameraHint(false);
    std::vector<std::string> missing;
    PreprocSession().LoadSessionFile(fileName, missing);
    memoSuspended_ = false;
    SessionToControls();
    // Comes after the controls are refreshed, so the message appears over the loaded state.
    ReportMissingFiles(missing);
}

void TFormPreproc::ReportMissingFiles(const std::vector<std::string>& missing)
{
    if (missing.empty()) return;
    vcl::UiServices().MessageBox(Translate("Preprocessing"), MissingFilesText(missing),
                                 vcl::MB_OK | vcl::MB_ICONWARNING);
}

bool TFormPreproc::LoadImageListFile(const std::string& fileName)
{
    const bool loaded = Lists.LoadImageListFile(fileName);
    // The options text is refreshed only after a successful load.
    if (loaded) UpdateActiveOptions();
    return loaded;
}

void TFormPreproc::ButResetClick()
{
    Lists.ClearFrameLists();
    Filters.DeleteAllRows();
    SetCaption(FormText(Translate("Preprocessing")));
}

void TFormPreproc::ButOpenDefectMapClick()
{
    vcl::TFileDialogParams params;
    params.DefaultExt = "fit";
    params.Filter = "FITS files|*.fit;*.fits;*.fts|All files  *.*|*.*";
    params.InitialDir = LBDir.Directory();
    if (!vcl::UiServices().OpenFileDialog(params)) return;
    // Assigning a one-element list replaces an earlier defect map instead of adding to it.
    // Cancelling the dialog above keeps the old one.
    PreprocSession().Lists[kListDefect] = {params.FileName};
    ShowList(kListDefect);
    UpdateActiveOptions();
}

void TFormPreproc::DocumentClosing(TAstroDocument* document)
{
    // The document is turned into its entry text, by which the list editor looks it up. A null
    // document is ignored.
    if (document != nullptr) RemoveDocumentEntry(DocumentEntryText(document->MakeDocumentEntry()));
}

void TFormPreproc::RemoveDocumentEntry(const std::string& displayName)
{
    Lists.RemoveDocumentEntry(displayName);
}

} // namespace ov
