/*
 * Runs the file browser of the preprocessing window: it turns rows into paths, previews the
 * current file, handles the list's keys and mouse buttons, and passes files dropped on the window
 * to the matching frame list. Key presses go through BrowserEventFilter to FileListKeyDown, which
 * changes LBFiles or hands work to Lists; a move of the current row then previews through the row
 * signal. The panel for choosing a section of an image list file shares its state with Lists.
 * BuildBrowser takes its sizes from LBFiles, so that list must be placed first.
 */
#include "preprocessing/fPreproc.h"

#include "documents/uAstroDoc.h"
#include "platform/Clock.h"
#include "preprocessing/PreprocBrowserRules.h"
#include "preprocessing/TPreprocSession.h"
#include "ui/ListBoxHelpers.h"
#include "ui/ScreenScale.h"
#include "ui/Translate.h"
#include "vcl/ControlColors.h"
#include "vcl/DroppedFiles.h"
#include "vcl/QtInput.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <filesystem>

namespace ov {

namespace {

// After a file left the images list by Del the reject cross stays this
// long before the preview is painted again.
constexpr uint32_t kRejectCrossMs = 100;

QString BrowserText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// Everything is measured from LBFiles as it is placed now: at a width of 254 the panel is 254
// wide, its list 242, and the Close button starts at x 164. A later resize of LBFiles does not
// reach the panel.
void TFormPreproc::BuildBrowser()
{
    PanHint.setVisible(false);
    PanHint.resize(PanHint.width(), 20);
    PanelILP.setGeometry(LBFiles.x(), 0, LBFiles.width(), 150);
    LabILP.setGeometry(6, 4, LBFiles.width() - 12, 20);
    LBFilterILP.setGeometry(6, 26, LBFiles.width() - 12, 88);
    ButILPClose.SetText("Close");
    ButILPClose.setGeometry(LBFiles.width() - 90, 118, 84, 26);
    PanelILP.setVisible(false);
}

void TFormPreproc::ConnectBrowserHandlers()
{
    Lists.OnFilterChoice = [this](const std::vector<std::string>& sections) {
        ShowImageListChoice(sections);
    };
    ButILPClose.OnClick = [this](vcl::TComponent*) { HideImageListChoice(); };
    QObject::connect(&LBFilterILP, &QListWidget::currentRowChanged, this, [this](int row) {
        // Only a choice by hand reloads; filling the list chooses too.
        if (!LBFilterILP.hasFocus() || row < 0 || Lists.ImageListFileName.empty()) return;
        // The section must be stored before the reload, because the load call is given only the
        // file name.
        Lists.ImageListSection = row;
        LoadImageListFile(Lists.ImageListFileName);
    });
    // A click previews too: the clicked item may be the current one, whose
    // preview a list's entry has replaced (the same path twice loads nothing).
    QObject::connect(&LBFiles, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
        SetCaption(BrowserText(Translate("Preprocessing")));
        ShowListItemHint(PanHint, LBFiles, LBFiles.ItemHeight(), 0, 0);
        // The hint reaches over the images panel, made after it.
        PanHint.raise();
        BrowserFileChosen();
    });
    // Every move of the current item by the user, keys included, previews
    // here and only here.
    QObject::connect(&LBFiles, &QListWidget::currentRowChanged, this, [this](int) {
        if (LBFiles.hasFocus()) BrowserFileChosen();
    });
}

// Gives an empty string for a row out of range. A document entry is its own path and gets no
// folder; a plain name is joined with exactly one slash added if needed, so "/data" and "a.fit"
// give "/data/a.fit", and so does "/data/".
std::string TFormPreproc::BrowserItemPath(int32_t index) const
{
    if (index < 0 || index >= LBFiles.ItemCount()) return {};
    const std::string name = LBFiles.Item(index).toStdString();
    if (IsDocumentEntry(name)) return name;
    std::string folder = LBFiles.Directory();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

// The mark is a pointer comparison: a row counts as marked when its object is the address of
// LBFiles itself. Nothing is read through that pointer here.
bool TFormPreproc::BrowserItemMarked(int32_t index) const
{
    return index >= 0 && index < LBFiles.ItemCount() &&
           LBFiles.Object(index) == static_cast<const vcl::TObject*>(&LBFiles);
}

void TFormPreproc::SetBrowserItemMarked(int32_t index, bool marked)
{
    if (index < 0 || index >= LBFiles.ItemCount()) return;
    // The list itself as an item's object is the mark its painter strikes
    // through.
    LBFiles.SetObject(index, marked ? static_cast<vcl::TObject*>(&LBFiles) : nullptr);
    LBFiles.viewport()->update();
}

void TFormPreproc::BrowserFileChosen()
{
    const int32_t index = LBFiles.ItemIndex();
    if (index >= 0) PreviewFile(BrowserItemPath(index));
}

// Every row is written, with false as well as true, so the series replaces the earlier selection
// instead of adding to it. The flags are read by row number, so the names must be gathered in list
// order without skipping any.
void TFormPreproc::SelectBrowserSeries(int32_t index)
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(LBFiles.ItemCount()));
    for (int32_t i = 0; i < LBFiles.ItemCount(); ++i)
        names.push_back(LBFiles.Item(i).toStdString());
    const std::vector<bool> series = SameSeriesItems(names, index);
    LBFiles.BeginUpdate();
    for (int32_t i = 0; i < LBFiles.ItemCount(); ++i)
        LBFiles.SetSelected(i, series[static_cast<size_t>(i)]);
    LBFiles.EndUpdate();
}

// Returns false only for a key that has no action here, which leaves the event to the list. For a
// handled key it returns true, and key is set to 0 when the action asks for it to be swallowed;
// the caller uses that to decide whether the character still goes to the search.
bool TFormPreproc::FileListKeyDown(int32_t& key, Qt::KeyboardModifiers modifiers)
{
    const TBrowserKey action = PreprocBrowserKey(key, modifiers.testFlag(Qt::ShiftModifier));
    const int32_t current = LBFiles.ItemIndex();
    // The list has the focus: its row change previews the new item.
    const auto moveTo = [this](int32_t index) {
        // Steps beyond either end are dropped, so Previous on row 0 and Next on the last row leave
        // the current row where it is.
        if (index >= 0 && index < LBFiles.ItemCount()) LBFiles.SetItemIndex(index);
    };
    using enum TBrowserKeyAction;
    switch (action.Action) {
    case None:
        return false;
    case ClearSelection:
        LBFiles.clearSelection();
        break;
    case ClearMarks:
        for (int32_t i = 0; i < LBFiles.ItemCount(); ++i)
            if (BrowserItemMarked(i)) SetBrowserItemMarked(i, false);
        RepaintPreview();
        break;
    case RemoveOrMark: {
        if (current < 0) break;
        const std::string path = BrowserItemPath(current);
        // Read before the removal or the mark and written back afterwards, so Del leaves the row's
        // selection as it was.
        const bool selected = LBFiles.Selected(current);
        const auto& images = PreprocSession().Lists[kListImages];
        // The session's list is held by reference and shrinks in DeleteEntries, so all matching
        // rows are collected first. There can be several when duplicates are allowed, and they
        // leave together.
        std::vector<int32_t> found;
        for (size_t i = 0; i < images.size(); ++i)
            if (images[i] == path) found.push_back(static_cast<int32_t>(i));
        // Del has two meanings: a file already in the images list is taken out of it and its mark
        // stays untouched, while any other file has its reject mark toggled.
        if (!found.empty()) {
            Lists.DeleteEntries(kListImages, found);
            if (PreviewMode()) DrawRejectCross();
            // This blocks the window's thread, so the cross stays visible until RepaintPreview
            // below paints over it.
            platform::SleepMs(kRejectCrossMs);
        } else {
            SetBrowserItemMarked(current, !BrowserItemMarked(current));
        }
        LBFiles.SetSelected(current, selected);
        RepaintPreview();
        break;
    }
    case SelectAndNext:
    case DeselectAndNext:
        if (current >= 0) LBFiles.SetSelected(current, action.Action == SelectAndNext);
        // With no current row, current is -1 and this goes to row 0, so the first key press enters
        // the list.
        moveTo(current + 1);
        break;
    case Next:
        moveTo(current + 1);
        break;
    case Previous:
        moveTo(current - 1);
        break;
    case ToggleSelectAll:
        LBFiles.ToggleSelectAll();
        break;
    case AddToList: {
        // The files must be added before the selection is cleared, since AddFromFileList reads the
        // selected rows. Selecting the next row afterwards lets repeated presses add one file
        // after another; on the last row nothing is selected again.
        AddFromFileList(action.Kind, true);
        if (action.Kind == kListDefect) PageControl1.SetActivePageIndex(kPageExtra);
        LBFiles.clearSelection();
        const int32_t next = current + 1;
        if (next < LBFiles.ItemCount()) {
            moveTo(next);
            LBFiles.SetSelected(next, true);
        }
        break;
    }
    }
    if (action.Swallowed) key = 0;
    return true;
}

// Called from eventFilter for every watched object. True ends the event there; false lets the
// remaining filters and the widget itself see it.
bool TFormPreproc::BrowserEventFilter(QObject* watched, QEvent* event)
{
    if (watched == &LBFiles && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int32_t key = vcl::VirtualKeyOf(*keyEvent);
        if (!FileListKeyDown(key, keyEvent->modifiers())) return false;
        // A key that is not swallowed still types into the list's search,
        // as the platform's list would after the key was handled; Enter and
        // Esc never reach the window's default buttons.
        const QString text = keyEvent->text();
        if (key != 0 && !text.isEmpty() && text.at(0).isPrint()) LBFiles.keyboardSearch(text);
        return true;
    }
    if (watched == &LBFiles && event->type() == QEvent::Leave) {
        PanHint.setVisible(false);
        return false;
    }
    // Qt delivers key presses to the list widget but mouse buttons to its viewport, so the tests
    // above look at LBFiles and those below at the viewport.
    if (watched != LBFiles.viewport()) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton) return false;
        const QPoint at = mouse->position().toPoint();
        // The right button selects through ClickSelect, and the press is consumed so that the
        // list's normal handling does not change the selection again.
        LBFiles.ClickSelect(at.x(), at.y());
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const QPoint at = mouse->position().toPoint();
        // A double click on the empty area below the rows gives a negative index; it is consumed
        // but selects nothing.
        const int32_t index = LBFiles.ItemAtPos({at.x(), at.y()}, true);
        if (index >= 0) SelectBrowserSeries(index);
        return true;
    }
    return false;
}

// A null result refuses the drag in dragEnterEvent and the drop in dropEvent, so a new page that
// takes files has to be added here.
QWidget* TFormPreproc::DropPage()
{
    // The option pages hold nothing a file could be dropped on.
    switch (PageControl1.ActivePageIndex()) {
    case kPageFiles:
        return &TabFiles;
    case kPageExtra:
        return &TabExtra;
    default:
        return nullptr;
    }
}

void TFormPreproc::dropEvent(QDropEvent* event)
{
    QWidget* page = DropPage();
    const std::vector<std::string> names = vcl::DroppedFiles(*event->mimeData());
    if (page == nullptr || names.empty()) {
        event->ignore();
        return;
    }
    // The drop is accepted before its target is known, so one that lands between the controls
    // counts as taken but changes nothing.
    event->acceptProposedAction();
    // The event's position is relative to the window and is mapped to the page first. childAt
    // returns the innermost widget, which is why the areas below are matched by ancestry and not
    // by equality alone.
    const QWidget* target = page->childAt(page->mapFrom(this, event->position().toPoint()));
    if (target == nullptr) return;
    const auto inside = [target](const QWidget& area) {
        return target == &area || area.isAncestorOf(target);
    };
    std::error_code error;
    if (inside(LBFiles) || inside(LBDir)) {
        // Onto the browser: it goes to the first name's folder, nothing is added.
        const std::string& first = names.front();
        // For a file the browser opens its parent, so "/data/m31/a.fit" leads to "/data/m31". The
        // error_code overload reports an unreadable path as "not a directory" instead of throwing.
        ChangeFolder(std::filesystem::is_directory(first, error)
                         ? first
                         : std::filesystem::path(first).parent_path().string());
        return;
    }
    const std::pair<const QWidget*, int32_t> areas[] = {{&PanImages, kListImages}, {&PanDark, kListDark},
                                                        {&PanFlat, kListFlat},     {&PanFDark, kListFDark},
                                                        {&PanBias, kListBias},     {&GBDefect, kListDefect}};
    for (const auto& [area, kind] : areas) {
        if (!inside(*area)) continue;
        // Only a single dropped folder is added as a folder. Several names go to AddNames
        // together, even when folders are among them.
        if (names.size() == 1 && std::filesystem::is_directory(names.front(), error))
            Lists.AddFolder(kind, names.front());
        else
            AddNames(kind, names);
        return;
    }
}

// Offers the sections of an image list file, with the first one chosen. Setting row 0 also fires
// currentRowChanged, whose handler ignores it unless LBFilterILP has the focus, so the section is
// reset here explicitly.
void TFormPreproc::ShowImageListChoice(const std::vector<std::string>& sections)
{
    LabILP.SetText(BrowserText(ImageListPanelCaption()));
    LBFilterILP.ClearItems();
    for (const std::string& section : sections)
        LBFilterILP.AddItem(BrowserText(section));
    LBFilterILP.SetItemIndex(0);
    Lists.ImageListSection = 0;
    vcl::SetControlColor(PanelILP, ImageListPanelColor());
    // Centres the panel vertically and then lowers it: a page 600 high and a panel 150 high give
    // 225 plus the scaled 20.
    PanelILP.move(PanelILP.x(), (TabFiles.height() - PanelILP.height()) / 2 + ScaleByDpi(20));
    PanelILP.raise();
    PanelILP.setVisible(true);
    Lists.FilterChoiceShown = true;
}

// Clearing the file name also disarms the row handler of LBFilterILP, which reloads nothing while
// the name is empty.
void TFormPreproc::HideImageListChoice()
{
    PanelILP.setVisible(false);
    Lists.FilterChoiceShown = false;
    Lists.ImageListSection = 0;
    Lists.ImageListFileName.clear();
}

} // namespace ov
