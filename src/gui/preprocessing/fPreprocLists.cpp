/*
 * Builds the files page and its menus and connects the controls of the preprocessing window to the
 * session's frame lists. The session holds the entries and modes; list boxes, labels and mode
 * buttons are views that ShowList, UpdateListLabel and ShowModeCaption refresh from it. User
 * actions from menus, keys and drops go mostly to Lists, whose OnListChanged callback leads back
 * to ShowList. The kind number ties it together, since it indexes list boxes, labels and session
 * lists alike. The shared menus learn their target from menuKind_ and modeMenuKind_, which must be
 * set before a menu pops up or an item is clicked.
 */
#include "preprocessing/fPreproc.h"

#include "app/HelpTopics.h"
#include "app/commands/TOVMaster.h"
#include "app/commands/TOVMasterImage.h"
#include "app/commands/TOVMasterImages.h"
#include "base/options/TOVOptions.h"
#include "platform/Clock.h"
#include "platform/FileServices.h"
#include "platform/SystemVersion.h"
#include "preprocessing/PreprocOptionRules.h"
#include "preprocessing/TPreprocSession.h"
#include "tools/DialogControls.h"
#include "ui/FileListClipboard.h"
#include "ui/ListBoxHelpers.h"
#include "ui/ListPainters.h"
#include "ui/Translate.h"
#include "vcl/DroppedFiles.h"
#include "vcl/KeyCodes.h"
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

constexpr uint32_t kMissingFilePauseMs = 200;
// Indexed by the session's ImagesMode, so the order is fixed by the mode numbers and not by the
// menu. A new mode also needs the icon choice, the menu order and the modulus in ShowModeCaption
// extended.
constexpr const char* kImagesModeNames[] = {"Average",   "Sum",     "Median", "Sigma",
                                            "Sigma+Sum", "Maximum", "None",   "Minimum"};
// The light-frame menu lists the modes in this order.
constexpr int32_t kImagesMenuOrder[] = {0, 1, 2, 3, 4, 5, 7, 6};
// Indexed by MasterMode and shared by dark, flat, flat dark and bias lists. The numbers differ
// from the image modes: 1 is "Median" here but "Sum" there.
constexpr const char* kMasterModeNames[] = {"Average", "Median", "Sigma", "None"};

QString ListText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Related modes share an icon: 3 and 4 both use the sigma one, 5 and 7 the sort one. Mode 0 and
// unknown numbers fall back to the menu arrow.
std::string ImagesModeIcon(int32_t mode)
{
    switch (mode) {
    case 1:
        return "97_Plus";
    case 2:
        return "96_HistoBars";
    case 3:
    case 4:
        return "98_Sigma";
    case 5:
    case 7:
        return "22_Sort";
    case 6:
        return "08_Cancel";
    default:
        return "31_MenuDown";
    }
}

// Kept apart from ImagesModeIcon because the same number means another mode: 2 is "Sigma" here and
// "Median" for images.
std::string MasterModeIcon(int32_t mode)
{
    switch (mode) {
    case 1:
        return "96_HistoBars";
    case 2:
        return "98_Sigma";
    case 3:
        return "08_Cancel";
    default:
        return "31_MenuDown";
    }
}

} // namespace

void TFormPreproc::BuildFilesPage()
{
    // The drive box leaves room for the two folder buttons and the box
    // content button beside them.
    CBDrive.setGeometry(8, 8, 138, 24);
    ButPreprocDir.SetText("...");
    ButPreprocDir.setGeometry(150, 8, 28, 24);
    ButFav.SetText("*");
    ButFav.setGeometry(182, 8, 28, 24);
    LBDir.setGeometry(8, 36, 254, 190);
    CBFilter.setGeometry(8, 230, 226, 24);
    ButRefresh.SetText("R");
    ButRefresh.SetHint("Update");
    ButRefresh.setGeometry(238, 230, 24, 24);
    LBFiles.setGeometry(8, 258, 254, 306);
    LBFiles.SetMultiSelect(true);
    LBFiles.setDragEnabled(true);
    LBDir.setDragEnabled(true);
    // These links form a chain: the drive box steers the folder list, the folder list steers the
    // file list, and the filter box acts on the file list too.
    CBDrive.DirList = &LBDir;
    LBDir.FileList = &LBFiles;
    CBFilter.FileList = &LBFiles;

    struct TPanelPlace
    {
        vcl::TPanel* Panel;
        int32_t X, Y, W, H;
    };
    // The position in this table is used as the kind for labels, mode buttons and list boxes, so
    // the rows must stay in the order of the kind numbers.
    const TPanelPlace places[] = {{&PanImages, 270, 4, 330, 560},
                                  {&PanDark, 606, 4, 180, 276},
                                  {&PanFlat, 790, 4, 180, 276},
                                  {&PanFDark, 606, 284, 180, 280},
                                  {&PanBias, 790, 284, 180, 280}};
    for (int32_t kind = 0; kind < 5; ++kind) {
        const TPanelPlace& p = places[kind];
        p.Panel->setGeometry(p.X, p.Y, p.W, p.H);
        labels_[static_cast<size_t>(kind)]->SetText(ListText(PreprocListName(kind)));
        // The mode button holds its arrow and the longest mode ("Average").
        labels_[static_cast<size_t>(kind)]->setGeometry(4, 4, p.W - 96, 22);
        // On a panel 180 wide the label covers x 4 to 88 and the button starts at 90, so the two
        // never overlap.
        TXMButton* mode = ModeButton(kind);
        mode->setGeometry(p.W - 90, 2, 86, 24);
        vcl::TListBox* list = lists_[static_cast<size_t>(kind)];
        // The bias list is shorter to make room for the scaled darks box: in a panel 280 high it
        // gets 148 and ends at 178, while the box starts at 180.
        const int32_t listHeight = kind == kListBias ? p.H - 132 : p.H - 34;
        list->setGeometry(4, 30, p.W - 8, listHeight);
    }
    GBScaledDarks.SetText("Scaled dark frames");
    // Measured from PanBias, so it has to come after the loop that gives that panel its size.
    GBScaledDarks.setGeometry(4, PanBias.height() - 100, PanBias.width() - 8, 96);
    CBDfoIm.SetText("Enable for Images");
    CBDfoIm.setGeometry(8, 20, 160, 20);
    CBDfoFl.SetText("Enable for Flat fields");
    CBDfoFl.setGeometry(8, 42, 160, 20);
    CBDfoAdu.SetText("ADU");
    CBDfoAdu.setGeometry(8, 66, 60, 20);
    EdDfoAdu.setGeometry(72, 64, 90, 24);
    SetUpNumEdit(EdDfoAdu, 0, 1e15, 10, 3000, false, 0);
    EdDfoAdu.SetValue(3000);

    for (size_t kind = 0; kind < lists_.size(); ++kind) {
        vcl::TListBox* list = lists_[kind];
        // The same numbering, 10 plus the kind, is what CBRecent's handler passes to
        // Recent.RestoreList.
        list->Tag = 10 + static_cast<int32_t>(kind);
        list->SetMultiSelect(true);
        list->SetStyle(vcl::lbOwnerDrawFixed);
        list->setAcceptDrops(true);
        // Drops on an item view arrive at its viewport, where eventFilter picks them up, so the
        // viewport must accept them as well as the list.
        list->viewport()->setAcceptDrops(true);
        // The pointer is captured by value because the loop variable is gone by the time the list
        // is painted.
        list->OnDrawItem = [list](vcl::TComponent*, int32_t i, const TRect& r, vcl::TOwnerDrawState s) {
            DrawListItem(*list, i, r, s, vcl::clWindowText, ldFileNames);
        };
    }
}

// Fills the mode menus, the lists' context menu and the favourites menu. Items created here are
// owned by madeItems_, while the menus receive plain pointers, so the items must stay there as
// long as the menus use them.
void TFormPreproc::BuildMenus()
{
    for (int32_t position = 0; position < 8; ++position) {
        const int32_t mode = kImagesMenuOrder[position];
        auto* item = madeItems_.emplace_back(std::make_unique<vcl::TMenuItem>(this)).get();
        // The tag is the mode, not the place in the menu: the seventh item carries mode 7 and the
        // eighth mode 6. ModeButtonClick compares this tag with the button's to set the check
        // mark.
        item->Tag = mode;
        item->SetCaption(mode == kImagesSigmaSum ? ListText(Translate("Sigma") + "+" + Translate("Sum"))
                                                 : QString(kImagesModeNames[mode]));
        item->OnClick = [this, mode](vcl::TComponent*) { ChooseMode(kListImages, mode); };
        PMenuImages.Items().Add(item);
    }
    for (int32_t mode = 0; mode < 4; ++mode) {
        auto* item = madeItems_.emplace_back(std::make_unique<vcl::TMenuItem>(this)).get();
        item->Tag = mode;
        item->SetCaption(kMasterModeNames[mode]);
        // One menu serves four lists, so the kind is read from modeMenuKind_ at the click and not
        // captured when the menu is built.
        item->OnClick = [this, mode](vcl::TComponent*) { ChooseMode(modeMenuKind_, mode); };
        PMenuDarkFlat.Items().Add(item);
    }
    const std::pair<vcl::TMenuItem*, const char*> items[] = {
        {&Delete1, "Delete"}, {&DeleteAll1, "Delete all"},   {&Cut1, "Cut"},
        {&Copy1, "Copy"},     {&CopyAll1, "Copy all"},       {&Paste1, "Paste"},
        {&Sort1, "Sort"},     {&OpenImages1, "Open images"}, {&NewSession1, "New session"}};
    for (const auto& [item, caption] : items) {
        item->SetCaption(caption);
        PMenu.Items().Add(item);
    }
    for (int32_t tag = 1; tag <= 12; ++tag) {
        auto* item = madeItems_.emplace_back(std::make_unique<vcl::TMenuItem>(this)).get();
        item->Tag = tag;
        item->SetCaption(QString("fav%1").arg(tag));
        item->OnClick = [this, tag](vcl::TComponent*) {
            // Tags run from 1 to 12 but the list starts at 0, so "fav1" opens entry 0. The folder
            // is tested at each click, since it may have vanished in the meantime; then, or when
            // there is no such entry, the click only beeps.
            const size_t i = static_cast<size_t>(tag - 1);
            std::error_code error;
            if (i < Favourites.List.size() && std::filesystem::is_directory(Favourites.List[i], error))
                ChangeFolder(Favourites.List[i]);
            else
                vcl::UiServices().Beep();
        };
        PMFav.Items().Add(item);
    }
}

void TFormPreproc::ConnectHandlers()
{
    // The way back from data to view: when Lists reports a change, the matching list box is
    // refilled from the session.
    Lists.OnListChanged = [this](int32_t kind) { ShowList(kind); };
    Lists.OnLoadSessionFile = [this](const std::string& file) { LoadSessionFile(file); };
    Lists.OnReportMissingFiles = [this](const std::vector<std::string>& m) { ReportMissingFiles(m); };
    Lists.OnResetCaption = [this] { SetCaption(ListText(Translate("Preprocessing"))); };

    ButOK.OnClick = [this](vcl::TComponent*) { ButOKClick(); };
    ButCa.OnClick = [this](vcl::TComponent*) { ButCaClick(); };
    ButReset.OnClick = [this](vcl::TComponent*) { ButResetClick(); };
    ButOpenPre.OnClick = [this](vcl::TComponent*) { ButOpenPreClick(); };
    ButSavePre.OnClick = [this](vcl::TComponent*) { ButSavePreClick(); };
    ButOpenDefectMap.OnClick = [this](vcl::TComponent*) { ButOpenDefectMapClick(); };
    ButHe.OnClick = [this](vcl::TComponent*) {
        constexpr int32_t kHelpContexts[] = {704, 705, 707, 709};
        // One help topic for each page; the clamp keeps an index of -1, when no page is active,
        // inside the array.
        ShowHelpContext(kHelpContexts[std::clamp(PageControl1.ActivePageIndex(), 0, 3)]);
    };
    for (int32_t kind = 0; kind < 5; ++kind)
        ModeButton(kind)->OnClick = [this, kind](vcl::TComponent*) { ModeButtonClick(kind); };
    ButRefresh.OnClick = [this](vcl::TComponent*) {
        // Reading the folder comes first, and the document entries are appended after its files.
        // BrowserItemPath recognises those entries and does not put the folder in front of them.
        LBFiles.ReadFileNames();
        std::vector<std::string> entries;
        if (OVMasterImages != nullptr) OVMasterImages->AddDocumentEntries(entries);
        for (const std::string& entry : entries)
            LBFiles.AddItem(ListText(entry));
    };
    ButPreprocDir.OnClick = [this](vcl::TComponent*) {
        std::string folder = LBDir.Directory();
        if (vcl::UiServices().FolderDialog(Translate("Preprocessing"), folder)) ChangeFolder(folder);
    };
    ButFav.OnClick = [this](vcl::TComponent*) {
        if (modeClicks_.IsQuickRepeat(&ButFav)) return;
        modeClicks_.Start(&ButFav);
        const QPoint at = ButFav.mapToGlobal(QPoint(0, ButFav.height()));
        PMFav.Popup(at.x(), at.y());
    };
    LBDir.OnChange = [this](vcl::TComponent*) {
        Lists.BrowserFolder = LBDir.Directory();
        // The stored folder gets its closing slash here, and a root such as "/" is not given a
        // second one.
        if (!Lists.BrowserFolder.ends_with('/')) Lists.BrowserFolder += '/';
        // Going through the button's click reuses its handler, so a change of folder and a manual
        // refresh fill the file list in the same way.
        ButRefresh.Click();
    };
    QObject::connect(&LBDir, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        SetCaption(ListText(Translate("Preprocessing") + ":  " + LBDir.ItemFolder(LBDir.row(item))));
    });
    CBFilter.OnChange = [this](vcl::TComponent*) { Lists.FilterItemText = CBFilter.Text().toStdString(); };
    CBRecent.OnChange = [this](vcl::TComponent*) {
        // Changes made by the program arrive without the focus and are ignored. Row 0 restores
        // nothing either, so only entries from row 1 on replace the lists.
        if (!CBRecent.hasFocus() || CBRecent.ItemIndex() <= 0) return;
        const std::string name = CBRecent.Text().toStdString();
        TPreprocSession& session = PreprocSession();
        for (int32_t kind = kListImages; kind <= kListBias; ++kind) {
            // The session's lists are written directly and not through Lists, so each box has to
            // be refreshed by hand with ShowList.
            session.Lists[static_cast<size_t>(kind)].clear();
            Recent.RestoreList(name, 10 + kind, session.Lists[static_cast<size_t>(kind)]);
            ShowList(kind);
        }
        SetColourCameraHint(false);
        UpdateActiveOptions();
    };

    Delete1.OnClick = [this](vcl::TComponent*) {
        if (vcl::TListBox* list = ListBox(menuKind_)) {
            // Selected rows and the current row are read before DeleteEntries, because refilling
            // the box drops its selection.
            std::vector<int32_t> selected;
            for (int32_t i = 0; i < list->ItemCount(); ++i)
                if (list->Selected(i)) selected.push_back(i);
            const int32_t at = list->ItemIndex();
            Lists.DeleteEntries(menuKind_, selected);
            if (list->ItemCount() > 0) {
                // Keeps a row selected so that Delete can be pressed again. With five entries,
                // rows 3 and 4 selected and row 4 current, three remain and row 2 is chosen; a
                // current row of -1 becomes 0.
                const int32_t next = std::clamp(at, 0, list->ItemCount() - 1);
                list->SetItemIndex(next);
                list->SetSelected(next, true);
            }
        }
    };
    DeleteAll1.OnClick = [this](vcl::TComponent*) { Lists.ClearList(menuKind_); };
    Copy1.OnClick = [this](vcl::TComponent*) {
        if (vcl::TListBox* list = ListBox(menuKind_)) CopySelectedFilesToClipboard(*list);
    };
    CopyAll1.OnClick = [this](vcl::TComponent*) {
        if (vcl::TListBox* list = ListBox(menuKind_)) CopyAllFilesToClipboard(*list);
    };
    Cut1.OnClick = [this](vcl::TComponent*) {
        if (vcl::TListBox* list = ListBox(menuKind_)) {
            // Copying must come first, as Delete1 removes the very rows that the copy reads. Its
            // handler finds the list through the same menuKind_.
            CopySelectedFilesToClipboard(*list);
            Delete1.Click();
        }
    };
    Paste1.OnClick = [this](vcl::TComponent*) {
        if (vcl::TListBox* list = ListBox(menuKind_))
            Lists.InsertNames(menuKind_, list->ItemIndex(), ClipboardFileLines());
    };
    Sort1.OnClick = [this](vcl::TComponent*) { Lists.SortSessions(menuKind_); };
    NewSession1.OnClick = [this](vcl::TComponent*) { Lists.AddSession(menuKind_); };
    OpenImages1.OnClick = [this](vcl::TComponent*) {
        vcl::TListBox* list = ListBox(menuKind_);
        if (list == nullptr || OVMasterImage == nullptr) return;
        bool opened = false;
        const TPreprocSession& session = PreprocSession();
        for (int32_t i = 0; i < list->ItemCount(); ++i) {
            if (!list->Selected(i)) continue;
            // Box row and session index are the same number because ShowList adds one row for each
            // entry in order.
            const std::string& entry = session.Lists[static_cast<size_t>(menuKind_)][static_cast<size_t>(i)];
            if (platform::FileExists(entry)) {
                OVMasterImage->OpenFile(entry, 0, false);
                opened = true;
            } else {
                // A missing file is announced by a beep and a short pause, and the loop goes on
                // with the other selected entries.
                vcl::UiServices().Beep();
                platform::SleepMs(kMissingFilePauseMs);
            }
        }
        // When no file could be opened the window stays as it is. Otherwise the browser's folder
        // is kept as a favourite and as the option for next time before ButCaClick runs.
        if (!opened) return;
        Favourites.Add(LBDir.Directory());
        Favourites.UpdateMenu();
        GlobalOptions.Files.PreprocDir = LBDir.Directory();
        ButCaClick();
    };
    PMenu.OnPopup = [this] { PMenuPopup(); };

    for (size_t kind = 0; kind < lists_.size(); ++kind) {
        vcl::TListBox* list = lists_[kind];
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(list, &QWidget::customContextMenuRequested, this,
                         [this, list, kind](const QPoint& pos) {
                             // Set before the popup, since PMenuPopup enables the items by this
                             // kind and the item handlers act on it.
                             menuKind_ = static_cast<int32_t>(kind);
                             const QPoint at = list->mapToGlobal(pos);
                             PMenu.Popup(at.x(), at.y());
                         });
        QObject::connect(list, &QListWidget::itemSelectionChanged, this,
                         [this, kind] { ShowListCaption(static_cast<int32_t>(kind)); });
        // Both signals are needed: the caption depends on the current row and on whether that row
        // is selected, and either can change without the other.
        QObject::connect(list, &QListWidget::currentRowChanged, this,
                         [this, kind](int) { ShowListCaption(static_cast<int32_t>(kind)); });
        // Keys are seen on the list itself, mouse and drag events on its viewport, so the filter
        // is installed on both.
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
    LabImages.installEventFilter(this);
    LBDir.viewport()->installEventFilter(this);
    LBFiles.installEventFilter(this);
    LBFiles.viewport()->installEventFilter(this);
}

// Null for a kind outside the lists, kListNone included as far as it lies outside their range, so
// callers test the result before using it.
vcl::TListBox* TFormPreproc::ListBox(int32_t kind)
{
    if (kind < 0 || kind >= static_cast<int32_t>(lists_.size())) return nullptr;
    return lists_[static_cast<size_t>(kind)];
}

// A list and its viewport give the same kind; eventFilter tells them apart by comparing the
// watched object with ListBox(kind). Other objects give kListNone.
int32_t TFormPreproc::KindOf(const QObject* list) const
{
    for (size_t kind = 0; kind < lists_.size(); ++kind)
        if (list == lists_[kind] || list == lists_[kind]->viewport()) return static_cast<int32_t>(kind);
    return kListNone;
}

// Null for kinds without a combine mode, such as the defect list.
TXMButton* TFormPreproc::ModeButton(int32_t kind)
{
    switch (kind) {
    case kListImages:
        return &ButImagesMode;
    case kListDark:
        return &ButDarkMode;
    case kListFlat:
        return &ButFlatMode;
    case kListFDark:
        return &ButFDarkMode;
    case kListBias:
        return &ButBiasMode;
    default:
        return nullptr;
    }
}

// Rebuilds one box from the session, which holds the true contents, then refreshes its label and
// the active options. The rebuild loses the selection but keeps the current row as far as
// possible.
void TFormPreproc::ShowList(int32_t kind)
{
    vcl::TListBox* list = ListBox(kind);
    if (list == nullptr) return;
    const auto& entries = PreprocSession().Lists[static_cast<size_t>(kind)];
    const int32_t current = list->ItemIndex();
    list->BeginUpdate();
    list->ClearItems();
    for (const std::string& entry : entries)
        list->AddItem(ListText(entry));
    list->EndUpdate();
    // The old row is limited to the new length: row 6 with four entries left becomes row 3.
    // NoUpdate makes it current without selecting it, so a later Delete does not act on a row the
    // user never chose.
    if (current >= 0 && list->ItemCount() > 0)
        list->setCurrentRow(std::min(current, list->ItemCount() - 1), QItemSelectionModel::NoUpdate);
    UpdateListLabel(kind);
    UpdateActiveOptions();
}

void TFormPreproc::UpdateListLabel(int32_t kind)
{
    if (kind < 0 || kind >= static_cast<int32_t>(labels_.size())) return;
    labels_[static_cast<size_t>(kind)]->SetText(ListText(Lists.ListLabel(kind)));
}

// Does nothing while syncing_ is set, so programmed changes do not rewrite the caption. For the
// defect list the entry itself is shown, with row 0 standing in when there is no current row.
void TFormPreproc::ShowListCaption(int32_t kind)
{
    vcl::TListBox* list = ListBox(kind);
    if (list == nullptr || syncing_) return;
    if (kind == kListDefect) {
        const std::string entry = PreprocSession().ListItem(kListDefect, std::max(0, list->ItemIndex()));
        SetCaption(ListText(entry.empty() ? Translate("Preprocessing") : entry));
        return;
    }
    // A row that is current but not selected counts as no row and is passed as -1.
    const int32_t index =
        list->ItemIndex() >= 0 && list->Selected(list->ItemIndex()) ? list->ItemIndex() : -1;
    SetCaption(ListText(Lists.WindowCaption(kind, index)));
}

std::string TFormPreproc::ImagesCombineModeName() const
{
    return PreprocSession().ImagesCombineModeName();
}

// Copies the session's mode to the button's text, icon and tag. The tag matters beyond display,
// because ModeButtonClick checks the menu item that carries the same one.
void TFormPreproc::ShowModeCaption(int32_t kind)
{
    TXMButton* button = ModeButton(kind);
    if (button == nullptr) return;
    const TPreprocSession& session = PreprocSession();
    if (kind == kListImages) {
        // Brings any number into 0 to 7 before it indexes the names: 9 becomes 1, and -1 becomes
        // 7, since % keeps the sign in C++ and 8 is added to correct that.
        const int32_t mode = ((session.ImagesMode % 8) + 8) % 8;
        button->Tag = mode;
        button->SetText(mode == kImagesSigmaSum ? ListText(Translate("Sigma") + "+" + Translate("Sum"))
                                                : ListText(Translate(kImagesModeNames[mode])));
        button->SetIconName(ImagesModeIcon(mode));
        return;
    }
    // Master modes are clamped and do not wrap around: 9 becomes 3, "None", and -1 becomes 0,
    // "Average".
    const int32_t mode = std::clamp(session.MasterMode[static_cast<size_t>(kind)], 0, 3);
    button->Tag = mode;
    button->SetText(ListText(Translate(kMasterModeNames[mode])));
    button->SetIconName(MasterModeIcon(mode));
}

// Stores the mode first, as the three refreshes after it work from the session. Kinds outside
// images and dark to bias store nothing.
void TFormPreproc::ChooseMode(int32_t kind, int32_t mode)
{
    TPreprocSession& session = PreprocSession();
    if (kind == kListImages)
        session.ImagesMode = mode;
    else if (kind >= kListDark && kind <= kListBias)
        session.MasterMode[static_cast<size_t>(kind)] = mode;
    ShowModeCaption(kind);
    UpdateEnables();
    UpdateActiveOptions();
}

void TFormPreproc::ModeButtonClick(int32_t kind)
{
    TXMButton* button = ModeButton(kind);
    // A quick second click only closes the menu the first one opened.
    if (modeClicks_.IsQuickRepeat(button)) return;
    modeClicks_.Start(button);
    vcl::TPopupMenu& menu = kind == kListImages ? PMenuImages : PMenuDarkFlat;
    // Must be set before the popup, because the items of the shared menu read it when they are
    // clicked.
    modeMenuKind_ = kind;
    for (int32_t i = 0; i < menu.Items().Count(); ++i)
        menu.Items().Items(i)->SetChecked(menu.Items().Items(i)->Tag == button->Tag);
    const QPoint at = button->mapToGlobal(QPoint(0, button->height()));
    menu.Popup(at.x(), at.y());
}

// Ctrl+Shift with a click on the images label toggles whether duplicates are allowed, on Italian
// systems only. The beep confirms the switch but does not tell which state is now on.
void TFormPreproc::LabImagesMouseDown(Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::ControlModifier) || !modifiers.testFlag(Qt::ShiftModifier)) return;
    if (!platform::IsItalianSystem()) return;
    Lists.AllowDuplicates = !Lists.AllowDuplicates;
    vcl::UiServices().Beep();
}

// Runs as the menu opens and enables each item by the list in menuKind_. Delete, Cut, Copy and
// Open images need a selection, Delete all and Copy all need an entry, and Sort needs at least
// two.
void TFormPreproc::PMenuPopup()
{
    vcl::TListBox* list = ListBox(menuKind_);
    const bool listed = list != nullptr && list->ItemCount() > 0;
    const bool selected = list != nullptr && list->SelCount() > 0;
    Delete1.SetEnabled(selected);
    DeleteAll1.SetEnabled(listed);
    Cut1.SetEnabled(selected);
    Copy1.SetEnabled(selected);
    CopyAll1.SetEnabled(listed);
    Paste1.SetEnabled(!ClipboardNotFileList());
    Sort1.SetEnabled(list != nullptr && list->ItemCount() >= 2);
    OpenImages1.SetEnabled(selected);
    NewSession1.SetEnabled(Lists.CanAddSession(menuKind_));
}

void TFormPreproc::AddNames(int32_t kind, const std::vector<std::string>& names)
{
    // Lists keeps its own copy of the filter text, so it is brought up to date before names are
    // added.
    Lists.FilterItemText = CBFilter.Text().toStdString();
    Lists.AddNames(kind, names);
}

void TFormPreproc::AddFromFolderList(int32_t kind)
{
    const int32_t index = LBDir.ItemIndex();
    // The highlighted folder is taken when there is one, otherwise the folder the list is showing.
    const std::string folder = index >= 0 ? LBDir.ItemFolder(index) : LBDir.Directory();
    Lists.FilterItemText = CBFilter.Text().toStdString();
    Lists.AddFolder(kind, folder);
}

// Takes a snapshot of the browser, with each row's selected and marked state, and leaves the
// choice of files to Lists. It changes nothing in LBFiles; the key handler clears the selection
// afterwards.
void TFormPreproc::AddFromFileList(int32_t kind, bool fromKey)
{
    TPreprocBrowserFiles files;
    files.Folder = LBFiles.Directory();
    files.Current = LBFiles.ItemIndex();
    // The current row may stand in for a selection only when a key started this, the list has the
    // focus and at most one row is selected. A drag passes false and so never sets it.
    files.TakeCurrent = fromKey && LBFiles.SelCount() <= 1 && LBFiles.hasFocus();
    for (int32_t i = 0; i < LBFiles.ItemCount(); ++i)
        files.Items.push_back({LBFiles.Item(i).toStdString(), LBFiles.Selected(i), BrowserItemMarked(i)});
    Lists.BrowserFolder = LBDir.Directory();
    Lists.AddBrowserFiles(kind, files);
}

// Sets key to 0 for a key it has used, which eventFilter turns into a consumed event.
void TFormPreproc::ListKeyDown(int32_t kind, int32_t& key, Qt::KeyboardModifiers modifiers)
{
    vcl::TListBox* list = ListBox(kind);
    if (list == nullptr) return;
    if (key == vcl::VK_DELETE) {
        // Delete1's handler reads menuKind_, which may still name the list whose menu was opened
        // last.
        menuKind_ = kind;
        Delete1.Click();
        key = 0;
    } else if (key == vcl::VK_UP && modifiers.testFlag(Qt::ControlModifier) &&
               modifiers.testFlag(Qt::ShiftModifier)) {
        Lists.MoveToTop(kind, list->ItemIndex());
        // The moved entry is now in row 0, so the current row follows it there.
        list->SetItemIndex(0);
        key = 0;
    }
}

// The handlers are asked in order, and the first that returns true ends the event. The list
// branches then split by target: keys are handled when the list itself is watched, mouse and drag
// events when its viewport is.
bool TFormPreproc::eventFilter(QObject* watched, QEvent* event)
{
    if (AutoAlignPressedAgain(watched, event)) return true;
    if (BrowserEventFilter(watched, event)) return true;
    if (event->type() == QEvent::Leave && (watched == LBDir.viewport() || watched == LBDefect.viewport()))
        SetCaption(ListText(Translate("Preprocessing")));
    if (watched == &LabImages && event->type() == QEvent::MouseButtonPress) {
        LabImagesMouseDown(static_cast<QMouseEvent*>(event)->modifiers());
        // The press goes on to the label, as the toggle is only a side effect of it.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int32_t key = vcl::VirtualKeyOf(*keyEvent);
        if (const int32_t kind = KindOf(watched); kind != kListNone && watched == ListBox(kind)) {
            ListKeyDown(kind, key, keyEvent->modifiers());
            return key == 0;
        }
    }
    const int32_t kind = KindOf(watched);
    if (kind != kListNone && watched != ListBox(kind)) {
        vcl::TListBox* list = ListBox(kind);
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const TPoint at{mouse->position().toPoint().x(), mouse->position().toPoint().y()};
            // A left press below the last row clears the selection and is consumed; presses on a
            // row keep the list's normal behaviour.
            if (mouse->button() == Qt::LeftButton && list->ItemAtPos(at, true) < 0) {
                list->clearSelection();
                return true;
            }
        }
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // The cast holds for both events, since QDragEnterEvent and QDragMoveEvent derive from
            // QDropEvent. Moves must be accepted as well, or the drop could be refused by the
            // list's own handling.
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // The source widget decides what is added: the browser gives its selected files, the
            // folder list a folder. Drags from another program have a null source and reach the
            // last branch, where the names come from the mime data.
            if (drop->source() == &LBFiles) {
                AddFromFileList(kind, false);
            } else if (drop->source() == &LBDir) {
                AddFromFolderList(kind);
            } else {
                const std::vector<std::string> names = vcl::DroppedFiles(*drop->mimeData());
                std::error_code error;
                if (names.size() == 1 && std::filesystem::is_directory(names.front(), error))
                    Lists.AddFolder(kind, names.front());
                else
                    AddNames(kind, names);
            }
            drop->acceptProposedAction();
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TFormPreproc::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends dropEvent only after the drag was accepted, so drags without URLs and pages that
    // take no files are turned away here.
    if (event->mimeData()->hasUrls() && DropPage() != nullptr) event->acceptProposedAction();
}

} // namespace ov
