/*
 * Implements the dialog that collects images and a macro or script entry for a batch, together
 * with where and how results are written. Names reach the image list from the file list, dropped
 * files, the clipboard and the browser's selection; changes to that list end in UpdateImageLabel,
 * which also refreshes OK and Reset. The input lists do much of their work in eventFilter, which
 * hands keys to the two key handlers and treats clicks and drops itself. Output() takes a snapshot
 * of the output controls that the enabling rules, the OK checks and Choices() all share.
 */
#include "app/filters/fAppMacro.h"

#include "app/HelpTopics.h"
#include "app/browser/fBrowse.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImages.h"
#include "base/FileNameHelpers.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "tools/DialogControls.h"
#include "ui/ListBoxHelpers.h"
#include "ui/Translate.h"
#include "vcl/DroppedFiles.h"
#include "vcl/KeyCodes.h"
#include "vcl/LookControl.h"
#include "vcl/MessageBoxes.h"
#include "vcl/QtInput.h"
#include "vcl/UiServices.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>
#include <filesystem>

namespace ov {

namespace {

// Serves two purposes: clicks on the favourites button closer together than this are ignored, and
// two right clicks on the file list within it count as a double one.
constexpr uint32_t kFavRepeatMs = 400;
constexpr uint32_t kRemovePauseMs = 100;
constexpr const char* kFavApplyFile = "FavApplyU.ini";
// The position in this list is what gets stored as AppMacroWriteFormat. FormCreate clamps it to 0
// .. 5, so a change in the number of formats has to be made there too.
constexpr const char* kFileFormats[] = {"FITS 8/16/32 bit", "PNG-FITS",   "PNG 16 bit",
                                        "PNG 8 bit",        "JPEG 8 bit", "BMP 8 bit"};

// The files of a folder, sorted (a dropped folder stands for them).
std::vector<std::string> FolderFiles(const std::string& folder)
{
    // Only regular files directly in the folder are taken, not those of subfolders. A folder that
    // cannot be opened gives an empty list, because the iterator made with an error code then
    // starts at its end. Sorting is needed since directory iteration has no defined order.
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

void InstallFormAppMacro()
{
    InstallDialogFactory<IAppMacroDialog, TFormAppMacro>();
}

TFormAppMacro::TFormAppMacro(QWidget* parent) : TForm(parent)
{
    KeyPreview = true;
    Position = vcl::poMainFormCenter;
    BuildControls();
    ConnectHandlers();
    // Publishes this instance for FormAppMacro(); the destructor takes it back.
    SetFormAppMacro(this);
}

TFormAppMacro::~TFormAppMacro()
{
    // Clears the shared pointer only while it still points here, so destroying an older dialog
    // does not unregister a newer one.
    if (FormAppMacro() == this) SetFormAppMacro(nullptr);
}

void TFormAppMacro::BuildControls()
{
    SetCaption("Apply Macro");
    GBInput.SetText("Input");
    GBInput.setGeometry(8, 4, 520, 330);
    CBDrive.setGeometry(10, 20, 160, 24);
    ButInputDir.SetText("...");
    ButInputDir.setGeometry(174, 20, 28, 24);
    ButFav.SetText("*");
    ButFav.setGeometry(206, 20, 28, 24);
    ButRefresh.SetText("R");
    ButRefresh.SetHint("Update");
    ButRefresh.setGeometry(238, 20, 28, 24);
    LBDir.setGeometry(10, 48, 256, 110);
    // A folder dragged onto the image list adds all its files.
    LBDir.setDragEnabled(true);
    CBFilter.setGeometry(10, 162, 256, 24);
    CBFilter.SetFilter("FITS  *.fit;*.fts;*.fits|*.fit;*.fts;*.fits|All files, *.*|*.*");
    LBFiles.setGeometry(10, 190, 256, 130);
    LBFiles.SetMultiSelect(true);
    LBFiles.SetMask("*.fit;*.fts;*.fits");
    LBFiles.setDragEnabled(true);
    LabImage.SetText("Images");
    LabImage.setGeometry(274, 20, 160, 20);
    ButRe.SetText("Reset");
    ButRe.setGeometry(440, 18, 70, 24);
    LBImages.setGeometry(274, 48, 236, 272);
    LBImages.SetMultiSelect(true);
    LBImages.setAcceptDrops(true);
    // Qt delivers drags over a list to its viewport, not to the list widget itself, so the
    // viewport has to accept them as well.
    LBImages.viewport()->setAcceptDrops(true);
    // Chains the controls: the drive box drives the folder list, the folder list the file list,
    // and the filter box also acts on the file list.
    CBDrive.DirList = &LBDir;
    LBDir.FileList = &LBFiles;
    CBFilter.FileList = &LBFiles;

    Macr_.SetText("Macro");
    Macr_.setGeometry(536, 4, 200, 230);
    LBSel.setGeometry(10, 20, 180, 200);

    GBOutput.SetText("Output");
    GBOutput.setGeometry(8, 338, 728, 120);
    CBSaveImages.SetText("Save images");
    CBSaveImages.setGeometry(10, 20, 150, 20);
    RBMemory.SetText("Memory");
    RBMemory.setGeometry(10, 44, 150, 20);
    RBDisk.SetText("Disk, same folder");
    RBDisk.setGeometry(10, 66, 150, 20);
    RBFolder.SetText("Disk, selected folder");
    RBFolder.setGeometry(10, 88, 150, 20);
    RBMemory.SetChecked(true);
    EdFileFolder.setGeometry(166, 86, 260, 24);
    EdFileFolder.SetText(QString::fromStdString(StandInFolder("C:\\Temp")));
    ButFolder.SetText("...");
    ButFolder.setGeometry(430, 86, 28, 24);
    CBFileFormat.setGeometry(166, 20, 160, 24);
    for (const char* format : kFileFormats)
        CBFileFormat.AddItem(format);
    CBFileFormat.SetItemIndex(0);
    CBShowImages.SetText("Show images");
    CBShowImages.setGeometry(166, 52, 150, 20);
    CBKeepDate.SetText("Keep d");
    CBKeepDate.setGeometry(330, 52, 90, 20);
    CBKeepDate.SetChecked(true);
    CBRename.SetText("Change file name");
    CBRename.setGeometry(470, 20, 160, 20);
    EdFileSeq.setGeometry(470, 50, 150, 24);
    EdFileSeq.SetText("Test");
    EdFileNum.setGeometry(626, 50, 80, 24);
    EdFileNum.SetText("0001");
    EdFileNum.setMaxLength(kNumberFieldMaxLength);

    ButOk.SetText("OK");
    ButOk.setGeometry(536, 240, 90, 28);
    // Starts disabled; UpdateOkButton enables it once there are images and a suitable entry.
    ButOk.setEnabled(false);
    ButCa.SetText("Cancel");
    ButCa.ModalResult = vcl::mrCancel;
    ButCa.Cancel = true;
    ButCa.setGeometry(536, 272, 90, 28);
    ButHe.SetText("Help");
    // The three buttons end above the Output group.
    ButHe.setGeometry(536, 304, 90, 28);
    PanHint.setVisible(false);

    const std::pair<vcl::TMenuItem*, const char*> items[] = {
        {&Delete1, "Delete"}, {&DeleteAll1, "Delete all"}, {&N1, "-"},
        {&Copy1, "Copy"},     {&CopyAll1, "Copy all"},     {&Cut1, "Cut"},
        {&Paste1, "Paste"}};
    for (const auto& [item, caption] : items) {
        item->SetCaption(caption);
        PMenu.Items().Add(item);
    }
    // Tags count from 1 and FavouriteClick turns them into list positions, so the twelfth item
    // stands for Favourites.List[11]. The items live in madeItems_, while the menu gets only
    // pointers to them.
    for (int32_t tag = 1; tag <= 12; ++tag) {
        auto* item = madeItems_.emplace_back(std::make_unique<vcl::TMenuItem>(this)).get();
        item->Tag = tag;
        item->SetCaption(QString("fav%1").arg(tag));
        item->OnClick = [this, tag](vcl::TComponent*) { FavouriteClick(tag); };
        PMFav.Items().Add(item);
    }
    setFixedSize(744, 466);
}

void TFormAppMacro::ConnectHandlers()
{
    ButOk.OnClick = [this](vcl::TComponent*) { ButOkClick(); };
    ButHe.OnClick = [this](vcl::TComponent*) {
        ShowHelpContext(scriptMode_ ? kScriptHelpContext : kMacroHelpContext);
    };
    ButRefresh.OnClick = [this](vcl::TComponent*) {
        // The open documents are appended after the file names, so they share one list with them.
        // AddSelectedFiles later tells the two apart with IsDocumentEntry.
        LBFiles.ReadFileNames();
        std::vector<std::string> entries;
        if (OVMasterImages != nullptr) OVMasterImages->AddDocumentEntries(entries);
        for (const std::string& entry : entries)
            LBFiles.AddItem(QString::fromStdString(entry));
    };
    ButRe.OnClick = [this](vcl::TComponent*) { DeleteAll1.Click(); };
    ButInputDir.OnClick = [this](vcl::TComponent*) {
        std::string folder = LBDir.Directory();
        if (vcl::UiServices().FolderDialog(title_.toStdString(), folder)) SetInputFolder(folder);
    };
    ButFolder.OnClick = [this](vcl::TComponent*) {
        std::string folder = EdFileFolder.Text().toStdString();
        if (vcl::UiServices().FolderDialog(title_.toStdString(), folder))
            EdFileFolder.SetText(QString::fromStdString(folder));
    };
    ButFav.OnClick = [this](vcl::TComponent*) {
        const uint32_t now = platform::TickCount();
        // The unsigned difference stays right when the tick counter wraps: a last click at
        // 4294967200 and one now at 100 are 196 ms apart, so the second is ignored.
        if (now - lastFavClick_ < kFavRepeatMs) return;
        lastFavClick_ = now;
        const QPoint at = ButFav.mapToGlobal(QPoint(0, ButFav.height()));
        PMFav.Popup(at.x(), at.y());
    };
    // These toggles share one handler because the state of one decides which others can be used.
    // CBShowImages is not among them, so clicking it starts no new evaluation.
    for (TMyToggleControl* box : std::initializer_list<TMyToggleControl*>{&CBSaveImages, &RBMemory, &RBDisk,
                                                                          &RBFolder, &CBRename, &CBKeepDate})
        box->OnClick = [this](vcl::TComponent*) { UpdateOutputControls(); };
    QObject::connect(&LBSel, &QListWidget::currentRowChanged, this, [this](int) { UpdateOkButton(); });
    QObject::connect(&LBImages, &QListWidget::itemSelectionChanged, this,
                     [this] { ShowListPosition(LBImages); });
    QObject::connect(&LBFiles, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem*) { ShowListPosition(LBFiles); });
    // Qt sends itemEntered only with mouse tracking on; without it the long-name hint would not
    // appear on plain hovering.
    LBFiles.setMouseTracking(true);
    QObject::connect(&LBFiles, &QListWidget::itemEntered, this,
                     [this](QListWidgetItem* item) { ShowLongName(item); });
    QObject::connect(&LBFiles, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Every file of the same sequence.
        const std::string masked = MaskNameCounters(item->text().toStdString());
        for (int32_t i = 0; i < LBFiles.ItemCount(); ++i)
            if (MaskNameCounters(LBFiles.Item(i).toStdString()) == masked) LBFiles.SetSelected(i, true);
    });
    LBDir.OnChange = [this](vcl::TComponent*) {
        SetCaption(title_ + ":  " + QString::fromStdString(LBDir.Directory()));
    };
    Delete1.OnClick = [this](vcl::TComponent*) {
        LBImages.DeleteSelected();
        UpdateImageLabel();
    };
    DeleteAll1.OnClick = [this](vcl::TComponent*) {
        LBImages.ClearItems();
        UpdateImageLabel();
    };
    Copy1.OnClick = [this](vcl::TComponent*) { CopySelectedFilesToClipboard(LBImages); };
    CopyAll1.OnClick = [this](vcl::TComponent*) { CopyAllFilesToClipboard(LBImages); };
    Cut1.OnClick = [this](vcl::TComponent*) {
        CutSelectedFilesToClipboard(LBImages);
        UpdateImageLabel();
    };
    Paste1.OnClick = [this](vcl::TComponent*) {
        PasteFilesFromClipboard(LBImages);
        UpdateImageLabel();
    };
    PMenu.OnPopup = [this] { PMenuPopup(); };
    LBImages.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&LBImages, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QPoint at = LBImages.mapToGlobal(pos);
        PMenu.Popup(at.x(), at.y());
    });
    // Keys arrive at the list widgets, but mouse, wheel and drag events at their viewports, so
    // both objects of each list are watched.
    for (QObject* watched : std::initializer_list<QObject*>{&LBFiles, &LBImages, &EdFileSeq, &EdFileNum,
                                                            LBImages.viewport(), LBFiles.viewport()})
        watched->installEventFilter(this);
}

void TFormAppMacro::FormCreate()
{
    QKLang1.TranslateOwner();
    // A stored index outside the list is pulled to the nearest end: 9 becomes 5 and -1 becomes 0.
    CBFileFormat.SetItemIndex(std::clamp(GlobalOptions.Files.AppMacroWriteFormat, 0, 5));
    EdFileFolder.SetText(QString::fromStdString(GlobalOptions.Files.AppMacroWriteDir));
    try {
        Favourites.Init(GlobalOptions.ConfigDir() + kFavApplyFile, &PMFav);
        Favourites.Load(LBDir.Directory());
        Favourites.UpdateMenu();
    } catch (...) {
        // A favourites file that cannot be read leaves the list empty.
    }
    setAcceptDrops(true);
    // Visibility matters beyond the looks: Output() reports it as KeepDateVisible along with the
    // check mark.
    CBKeepDate.setVisible(GlobalOptions.ExtraMarksOn());
    QFont font = LabImage.font();
    font.setPointSize(9);
    LabImage.setFont(font);
    PrepareLook(true, true);
}

void TFormAppMacro::FormDestroy()
{
    // Favourites are written only if they have a file name, which FormCreate passes to Init.
    if (!Favourites.FileName().empty()) Favourites.Save();
}

// An unusable folder is ignored without a message and the current one stays. FavouriteClick tests
// the folder itself first, because it wants to beep in that case.
void TFormAppMacro::SetInputFolder(const std::string& folder)
{
    if (UsableInputFolder(folder)) LBDir.SetDirectory(folder);
}

void TFormAppMacro::SetFileFilter(const std::string& filter)
{
    CBFilter.SetFilter(QString::fromStdString(filter));
}

// Refills what depends on scriptMode_, so the mode must be set before the dialog is shown. The
// image list is not cleared here: entries left from an earlier showing stay, and the browser's
// selection is added to them.
void TFormAppMacro::FormShow()
{
    title_ = QString::fromStdString(Translate(scriptMode_ ? "Apply Script" : "Apply Macro"));
    Macr_.SetText(QString::fromStdString(Translate(scriptMode_ ? "Script" : "Macro")));
    LBSel.ClearItems();
    // Row 0 is the special entry; rows 1 to 8 hold the numbered scripts or macros. The row index
    // is thus the number itself, and Choices() passes it on unchanged.
    LBSel.AddItem(QString::fromStdString(AppMacroEntryZero(scriptMode_)));
    for (int32_t n = 1; n <= 8; ++n)
        LBSel.AddItem(QString::fromStdString(scriptMode_ ? GlobalOptions.Filters.GetScriptName(n)
                                                         : GlobalOptions.Filters.GetMacro(n)));
    // Macro and script mode remember their rows separately, in slots 0 and 1.
    LBSel.SetItemIndex(std::clamp(lastEntry_[scriptMode_ ? 1 : 0], 0, 8));
    SetCaption(title_);
    ButRefresh.Click();
    UpdateOutputControls();
    if (TFormBrowse* browser = ExistingBrowser()) {
        std::vector<std::string> files;
        browser->GetSelectedFiles(files);
        // Goes through AddNames, so the current file filter applies to the browser's files too.
        if (!files.empty()) AddNames(files);
    }
    // Needed even when the browser added nothing, since the label, OK and Reset must match the
    // entries already listed.
    UpdateImageLabel();
}

void TFormAppMacro::FormClose(vcl::TCloseAction&)
{
    // No current row (-1) is remembered as row 0. The slot is chosen by scriptMode_, which must
    // still have the value it had at the show.
    lastEntry_[scriptMode_ ? 1 : 0] = std::max(0, LBSel.ItemIndex());
    SetCaption(title_);
}

std::vector<std::string> TFormAppMacro::ImageEntries() const
{
    std::vector<std::string> entries;
    for (int32_t i = 0; i < LBImages.ItemCount(); ++i)
        entries.push_back(LBImages.Item(i).toStdString());
    return entries;
}

TAppMacroOutput TFormAppMacro::Output() const
{
    TAppMacroOutput output;
    output.SaveImages = CBSaveImages.Checked();
    output.Memory = RBMemory.Checked();
    output.SameFolder = RBDisk.Checked();
    output.SelectedFolder = RBFolder.Checked();
    output.ShowImages = CBShowImages.Checked();
    output.Rename = CBRename.Checked();
    output.KeepDateChecked = CBKeepDate.Checked();
    // Asks whether the box would show if the dialog did. isVisible() would be false as soon as the
    // dialog is hidden, and a call to Choices() after closing would lose the setting.
    output.KeepDateVisible = CBKeepDate.isVisibleTo(this);
    // With no format chosen (-1), the first one, index 0, is used.
    output.FormatIndex = std::max(0, CBFileFormat.ItemIndex());
    output.Folder = EdFileFolder.Text().toStdString();
    output.BaseName = EdFileSeq.Text().toStdString();
    output.NumberText = EdFileNum.Text().toStdString();
    return output;
}

TBatchChoices TFormAppMacro::Choices() const
{
    // Reads the live controls, so the result reflects their state at the time of the call.
    return BatchChoicesFrom(Output(), std::max(0, LBSel.ItemIndex()), ImageEntries());
}

void TFormAppMacro::UpdateOutputControls()
{
    // The enabling rules are worked out from a fresh snapshot, so this may be called at any time
    // and depends on no earlier call.
    const TOutputEnabling enabling = OutputEnablingOf(Output());
    // These four get only the look from this call; unlike the groups below, setEnabled is not
    // called on them here.
    vcl::SetControlsEnabledLook({&RBMemory, &RBDisk, &RBFolder, &CBRename}, enabling.Choices);
    const std::pair<std::vector<QWidget*>, bool> groups[] = {
        {{&EdFileFolder, &ButFolder}, enabling.FolderField},
        {{&CBFileFormat, &CBShowImages, &CBKeepDate}, enabling.FormatAndShow},
        {{&EdFileSeq, &EdFileNum}, enabling.NameAndNumber}};
    for (const auto& [controls, enabled] : groups)
        for (QWidget* control : controls) {
            vcl::SetControlEnabledLook(*control, enabled);
            // The look alone leaves edits and boxes usable; these are not.
            control->setEnabled(enabled);
        }
}

// Depends on the image list, the mode and the current macro row, so it runs from UpdateImageLabel
// as well as on each row change in LBSel. Reset disappears while there is nothing to reset.
void TFormAppMacro::UpdateOkButton()
{
    const bool listed = LBImages.ItemCount() > 0;
    ButOk.setEnabled(AppMacroOkEnabled(listed, scriptMode_, LBSel.ItemIndex()));
    ButRe.setVisible(listed);
    ButRe.setEnabled(listed);
}

void TFormAppMacro::UpdateImageLabel()
{
    const int32_t count = LBImages.ItemCount();
    const std::string word = Translate("Images");
    // The count appears from two images on: one entry shows just the word, two show it followed by
    // 2.
    LabImage.SetText(QString::fromStdString(count >= 2 ? word + " " + std::to_string(count) : word));
    // Code that adds or removes images should call UpdateImageLabel, or OK and Reset keep the
    // state of the old list.
    UpdateOkButton();
}

void TFormAppMacro::RemoveDocumentEntry(TAstroDocument* document)
{
    if (document == nullptr) return;
    // The row is found by its text, so the document must still yield the same entry as when it was
    // listed; without a match nothing is removed.
    const int32_t index = LBImages.IndexOf(QString::fromStdString(document->MakeDocumentEntry()));
    if (index >= 0) LBImages.DeleteItem(index);
    UpdateImageLabel();
}

void TFormAppMacro::AppendEntries(const std::vector<std::string>& names)
{
    // Works on a copy so that AppendImageEntry sees the whole list, including names added earlier
    // in the same call, and then rebuilds the control in one update. The rows are made anew, so
    // their selection does not survive.
    std::vector<std::string> list = ImageEntries();
    for (const std::string& name : names)
        AppendImageEntry(list, name);
    LBImages.BeginUpdate();
    LBImages.ClearItems();
    for (const std::string& entry : list)
        LBImages.AddItem(QString::fromStdString(entry));
    LBImages.EndUpdate();
    UpdateImageLabel();
}

void TFormAppMacro::AddNames(const std::vector<std::string>& names)
{
    // Applies the filter chosen in CBFilter. AddSelectedFiles and AddFolderFiles call
    // AppendEntries directly and skip this step.
    AppendEntries(AcceptedDroppedNames(names, CBFilter.Filter().toStdString()));
}

bool TFormAppMacro::IsMarked(int32_t index) const
{
    // A mark is the list's own address stored as the row's object. It serves only as a
    // recognisable value and is compared, not used as an object.
    return LBFiles.Object(index) == static_cast<const vcl::TObject*>(&LBFiles);
}

void TFormAppMacro::ToggleMark(int32_t index)
{
    LBFiles.SetObject(index, IsMarked(index) ? nullptr : static_cast<vcl::TObject*>(&LBFiles));
    LBFiles.viewport()->update();
}

void TFormAppMacro::AddSelectedFiles()
{
    std::string folder = LBFiles.Directory();
    if (!folder.ends_with('/')) folder += '/';
    std::vector<std::string> names;
    for (int32_t i = 0; i < LBFiles.ItemCount(); ++i) {
        // Marked files are left out even when selected, so a mark excludes a file from a
        // select-all.
        if (!LBFiles.Selected(i) || IsMarked(i)) continue;
        const std::string item = LBFiles.Item(i).toStdString();
        // Plain names get the folder in front: with folder /data/m31, a.fit becomes
        // /data/m31/a.fit. Entries of open documents are no file names and stay as they are.
        names.push_back(IsDocumentEntry(item) ? item : folder + item);
    }
    AppendEntries(names);
    GlobalOptions.Files.AppMacroDir = LBFiles.Directory();
}

void TFormAppMacro::AddFolderFiles(const std::string& folder)
{
    AppendEntries(FolderFiles(folder));
    GlobalOptions.Files.AppMacroDir = folder;
}

// NoUpdate moves the current row without touching the selection, which the A and Z keys rely on to
// step through the list. Moves past either end are ignored; with no current row (-1), a step of 1
// goes to row 0.
void TFormAppMacro::MoveFileFocus(int32_t delta)
{
    const int32_t next = LBFiles.ItemIndex() + delta;
    if (next >= 0 && next < LBFiles.ItemCount()) LBFiles.setCurrentRow(next, QItemSelectionModel::NoUpdate);
}

// A key dealt with here is set to 0, which tells eventFilter to keep it from the list; other keys
// return unchanged and reach it.
void TFormAppMacro::LBFilesKeyDown(int32_t& key, vcl::TShiftState shift)
{
    const int32_t focused = LBFiles.ItemIndex();
    bool handled = true;
    switch (key) {
    case vcl::VK_ESCAPE:
    case vcl::VK_DIVIDE:
        LBFiles.clearSelection();
        break;
    case vcl::VK_DELETE:
    case vcl::VK_NUMPAD0:
    case 'X':
        // With Shift the marks of all rows are cleared. Without it the focused file is either
        // taken out of the image list, if it is there, or has its mark toggled.
        if (shift.Contains(vcl::ssShift)) {
            for (int32_t i = 0; i < LBFiles.ItemCount(); ++i)
                if (IsMarked(i)) LBFiles.SetObject(i, nullptr);
            LBFiles.viewport()->update();
        } else if (focused >= 0) {
            std::string folder = LBFiles.Directory();
            if (!folder.ends_with('/')) folder += '/';
            // Builds the same full path as AddSelectedFiles, since the image list is searched by
            // text.
            const int32_t listed = LBImages.IndexOf(QString::fromStdString(folder) + LBFiles.Item(focused));
            if (listed >= 0) {
                LBImages.DeleteItem(listed);
                UpdateImageLabel();
                // Delete and numpad 0 repeat while held, and a repeat after the removal would no
                // longer find the file listed and would toggle its mark. The pause blocks the
                // interface for its duration.
                platform::SleepMs(kRemovePauseMs);
            } else {
                ToggleMark(focused);
            }
        }
        break;
    case 'A':
    case vcl::VK_ADD:
        if (focused >= 0) LBFiles.SetSelected(focused, true);
        MoveFileFocus(1);
        break;
    case 'Z':
    case vcl::VK_SUBTRACT:
        if (focused >= 0) LBFiles.SetSelected(focused, false);
        MoveFileFocus(1);
        break;
    // Numpad 2 and 8 act as down and up, moving the focus only.
    case vcl::VK_NUMPAD0 + 2:
        MoveFileFocus(1);
        break;
    case vcl::VK_NUMPAD0 + 8:
        MoveFileFocus(-1);
        break;
    case vcl::VK_SPACE:
        LBFiles.ToggleSelectAll();
        break;
    case vcl::VK_RETURN:
    case '1':
        // With two or more rows selected just those are added; otherwise the focused row joins in.
        // With row 2 selected and the focus on row 5, both are added.
        if (LBFiles.SelCount() <= 1 && focused >= 0) LBFiles.SetSelected(focused, true);
        AddSelectedFiles();
        LBFiles.clearSelection();
        // Steps on and selects the next row, so pressing Enter repeatedly adds one file after
        // another. On the last row the focus stays and that row is selected again.
        MoveFileFocus(1);
        if (LBFiles.ItemIndex() >= 0) LBFiles.SetSelected(LBFiles.ItemIndex(), true);
        break;
    default:
        handled = false;
    }
    if (!handled) return;
    // Tells eventFilter to drop the auto-repeats of a held key, so that one press of A or Enter
    // takes one step. Delete and numpad 0 are exempt.
    swallowNextKey_ = key != vcl::VK_DELETE && key != vcl::VK_NUMPAD0;
    key = 0;
}

void TFormAppMacro::LBImagesKeyDown(int32_t& key, vcl::TShiftState shift)
{
    if (key == vcl::VK_DELETE) {
        const int32_t at = LBImages.ItemIndex();
        LBImages.DeleteSelected();
        // Keeps the cursor where the deleted row was, or on the new last row: deleting row 4 of
        // rows 0 to 4 leaves four rows and puts it on row 3.
        if (LBImages.ItemCount() > 0) LBImages.SetItemIndex(std::min(at, LBImages.ItemCount() - 1));
        UpdateImageLabel();
        key = 0;
    } else if (key == vcl::VK_UP && shift.Contains(vcl::ssCtrl) && shift.Contains(vcl::ssShift)) {
        const int32_t at = LBImages.ItemIndex();
        if (at > 0) {
            const QString text = LBImages.Item(at);
            LBImages.DeleteItem(at);
            LBImages.InsertItem(0, text);
            LBImages.SetItemIndex(0);
        }
        key = 0;
    }
}

void TFormAppMacro::ShowListPosition(const vcl::TListBox& list)
{
    SetCaption(ListPositionText(list, title_));
}

void TFormAppMacro::ShowLongName(const QListWidgetItem* item)
{
    const QString name = item != nullptr ? item->text() : QString();
    const QFontMetrics metrics(LBFiles.font());
    // A name that fits needs no hint. With a viewport 240 pixels wide, a name of 230 fits (234),
    // while one of 238 needs 242 and gets a panel 246 wide.
    if (name.isEmpty() || metrics.horizontalAdvance(name) + 4 <= LBFiles.viewport()->width()) {
        PanHint.setVisible(false);
        return;
    }
    // The whole name over the list, at the row the mouse is on.
    const QRect row = LBFiles.visualItemRect(item);
    const QPoint at = LBFiles.viewport()->mapTo(this, row.topLeft());
    PanHint.SetText(name);
    PanHint.setGeometry(at.x(), at.y(), metrics.horizontalAdvance(name) + 8, row.height() + 2);
    // The panel has to lie above the file list, which would otherwise cover it.
    PanHint.raise();
    PanHint.setVisible(true);
}

void TFormAppMacro::PMenuPopup()
{
    const bool listed = LBImages.ItemCount() > 0;
    const bool selected = LBImages.SelCount() > 0;
    // Only clipboard text starting with this prefix is taken as a file list.
    Paste1.SetEnabled(vcl::UiServices().ClipboardText().starts_with("#Files"));
    DeleteAll1.SetEnabled(listed);
    CopyAll1.SetEnabled(listed);
    Delete1.SetEnabled(selected);
    Cut1.SetEnabled(selected);
    Copy1.SetEnabled(selected);
}

void TFormAppMacro::FavouriteClick(int32_t tag)
{
    // Tag 1 is position 0. A tag of 0 would wrap to the largest size_t and fail the bounds check,
    // so it beeps like an item without a favourite.
    const size_t i = static_cast<size_t>(tag - 1);
    if (i < Favourites.List.size() && UsableInputFolder(Favourites.List[i]))
        SetInputFolder(Favourites.List[i]);
    else
        vcl::Beep();
}

void TFormAppMacro::ButOkClick()
{
    if (LBImages.ItemCount() == 0) return;
    // The input folder is remembered before the output checks, so it is kept even if one of them
    // leaves the dialog open.
    Favourites.Add(LBDir.Directory());
    Favourites.UpdateMenu();
    GlobalOptions.Files.AppMacroDir = LBDir.Directory();
    const TAppMacroOutput output = Output();
    // Without saving, the folder check and the overwrite question do not apply, and the stored
    // output folder and format remain unchanged.
    if (!output.SaveImages) {
        SetModalResult(vcl::mrOk);
        return;
    }
    std::error_code ec;
    // A missing output folder is not created: the dialog stays open with the focus in its field.
    if (output.SelectedFolder && !std::filesystem::is_directory(output.Folder, ec)) {
        EdFileFolder.setFocus();
        return;
    }
    const std::vector<std::string> entries = ImageEntries();
    if (OverwriteQuestionNeeded(output, entries)) {
        // Taking the first entry relies on the check for an empty list at the top.
        const std::string question = Translate("Overwrite same files ?") + "\r\r" + entries.front() + " ...";
        if (vcl::UiServices().MessageBox(title_.toStdString(), question, vcl::MB_OKCANCEL) != vcl::IDOK)
            return;
    }
    // Reached only after the folder check and any question have been passed, so a declined
    // overwrite leaves the stored settings alone.
    GlobalOptions.Files.AppMacroWriteDir = output.Folder;
    GlobalOptions.Files.AppMacroWriteFormat = output.FormatIndex;
    SetModalResult(vcl::mrOk);
}

// Returning true consumes the event; false or the base class lets it go on to the watched control.
bool TFormAppMacro::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (watched == &EdFileSeq || watched == &EdFileNum) {
            const QString text = keyEvent->text();
            // Keys without printable text, such as arrows and Backspace, go on to the field; only
            // characters are tested below.
            if (text.isEmpty() || !text.at(0).isPrint()) {
                // Insert acts as the Right arrow key in the name field.
                if (watched == &EdFileSeq && keyEvent->key() == Qt::Key_Insert) {
                    EdFileSeq.cursorForward(false);
                    return true;
                }
                return false;
            }
            const char32_t ch = text.toUcs4().value(0);
            const bool accepted = watched == &EdFileSeq ? NameFieldAccepts(ch) : NumberFieldAccepts(ch);
            if (!accepted) vcl::Beep();
            // A refused character is consumed after the beep, so it never reaches the field.
            return !accepted;
        }
        int32_t key = vcl::VirtualKeyOf(*keyEvent);
        const vcl::TShiftState shift = vcl::ShiftStateOf(keyEvent->modifiers());
        if (watched == &LBFiles) {
            // Only auto-repeats are dropped; a new press of the same key is handled again.
            if (swallowNextKey_ && keyEvent->isAutoRepeat()) return true;
            LBFilesKeyDown(key, shift);
            return key == 0;
        }
        if (watched == &LBImages) {
            LBImagesKeyDown(key, shift);
            return key == 0;
        }
    }
    // Scrolling moves the rows away from under the hint. The event itself goes on, so the list
    // still scrolls.
    if (watched == LBFiles.viewport() && event->type() == QEvent::Wheel) PanHint.setVisible(false);
    if ((watched == LBFiles.viewport() || watched == LBImages.viewport()) && event->type() == QEvent::Leave) {
        PanHint.setVisible(false);
        // Replaces the list position in the caption with the plain title.
        SetCaption(title_);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const TPoint at{mouse->position().toPoint().x(), mouse->position().toPoint().y()};
        if (watched == LBFiles.viewport() && mouse->button() == Qt::RightButton) {
            // A quick second right click toggles all instead.
            const uint32_t now = platform::TickCount();
            // The first click has already toggled its own row when the second one toggles all.
            // Each click restarts the interval, so a third quick one toggles all again.
            if (now - lastRightClick_ < kFavRepeatMs) {
                LBFiles.ToggleSelectAll();
            } else if (const int32_t index = LBFiles.ItemAtPos(at, true); index >= 0) {
                LBFiles.SetSelected(index, !LBFiles.Selected(index));
            }
            lastRightClick_ = now;
            return true;
        }
        if (watched == LBImages.viewport() && mouse->button() == Qt::LeftButton &&
            LBImages.ItemAtPos(at, true) < 0) {
            LBImages.clearSelection();
            return true;
        }
    }
    if (watched == LBImages.viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // Qt's drag-enter and drag-move events derive from QDropEvent, so one cast serves
            // both.
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->source() == &LBFiles || drag->source() == &LBDir || drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // The source is tested first: a drag from the file list adds its selected rows,
            // whatever data the drag carries.
            if (drop->source() == &LBFiles) {
                AddSelectedFiles();
            } else if (drop->source() == &LBDir) {
                const int32_t index = LBDir.ItemIndex();
                // Uses the folder of the current row, which may differ from the open one; without
                // a row the open folder is taken. Its files are added without regard to the
                // filter.
                AddFolderFiles(index >= 0 ? LBDir.ItemFolder(index) : LBDir.Directory());
            } else {
                // DropFiles accepts the event itself, and only if it finds names, so the common
                // acceptance below is bypassed.
                DropFiles(*drop, *LBImages.viewport());
                return true;
            }
            drop->acceptProposedAction();
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TFormAppMacro::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormAppMacro::dropEvent(QDropEvent* event)
{
    DropFiles(*event, *this);
}

void TFormAppMacro::DropFiles(QDropEvent& event, const QWidget& receiver)
{
    std::vector<std::string> names = vcl::DroppedFiles(*event.mimeData());
    // Without file names the event stays unaccepted.
    if (names.empty()) return;
    event.acceptProposedAction();
    // The position is the receiver's: the list's viewport takes drops on the
    // image list, the window those that land elsewhere.
    const QPoint at = LBImages.mapFromGlobal(receiver.mapToGlobal(event.position().toPoint()));
    const bool onImages = LBImages.rect().contains(at);
    if (!onImages) {
        // A drop on the file or folder list only moves the input folder.
        std::error_code ec;
        const std::string first = names.front();
        // Only the first name counts here: a folder is opened itself, a file leads to the folder
        // it lies in.
        SetInputFolder(std::filesystem::is_directory(first, ec) ? first
                                                                : std::string(ExtractFilePath(first)));
        return;
    }
    std::error_code ec;
    // Only a folder dropped alone is replaced by its files; among several names it is passed on as
    // it is. Unlike a folder dragged from the folder list, these files go through the filter in
    // AddNames.
    if (names.size() == 1 && std::filesystem::is_directory(names.front(), ec))
        names = FolderFiles(names.front());
    AddNames(names);
}

} // namespace ov
