#include "ui/ListBoxHelpers.h"

#include "base/Colors.h"
#include "ui/FileListClipboard.h"
#include "ui/ListClicks.h"
#include "ui/ListHelpers.h"
#include "ui/ScreenScale.h"
#include "vcl/TCanvas.h"
#include "vcl/TComboBox.h"
#include "vcl/TCustomControl.h"
#include "vcl/TListBox.h"
#include "vcl/UiServices.h"

#include <QFontMetrics>

#include <algorithm>
#include <vector>

namespace ov {

namespace {

// The file record of item Index; null when it has none.
TFileItem* FileRecord(const vcl::TListBox& list, int32_t index)
{
    return dynamic_cast<TFileItem*>(list.Object(index));
}

void PutFilesOnClipboard(const std::vector<std::string>& paths)
{
    vcl::UiServices().SetClipboardText(FilesClipboardText(paths));
}

std::vector<std::string> SelectedTexts(const vcl::TListBox& list)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.ItemCount(); ++i)
        if (list.Selected(i)) texts.push_back(list.Item(i).toStdString());
    return texts;
}

void SetAllSelected(vcl::TListBox& list, bool selected)
{
    if (selected)
        list.selectAll();
    else
        list.clearSelection();
}

} // namespace

// --- TListBox's multi-select and item routines ---

void vcl::TListBox::ClickSelect(int32_t x, int32_t y)
{
    if (PairListClick(y)) {
        const int32_t n = ItemCount();
        BeginUpdate();
        SetAllSelected(*this, n < 3 || SelCount() < n - 1);
        EndUpdate();
        return;
    }
    const int32_t index = ItemAtPos({x, y}, true);
    if (index >= 0) SetSelected(index, !Selected(index));
}

void vcl::TListBox::ClickMark(int32_t x, int32_t y)
{
    if (PairListClick(y)) {
        if (ItemCount() < 3 || MarkedCount() < 2) {
            for (int32_t i = 0; i < ItemCount(); ++i)
                if (TFileItem* record = FileRecord(*this, i)) record->Marked = true;
            viewport()->update();
        } else {
            UnmarkAll();
        }
        return;
    }
    const int32_t index = ItemAtPos({x, y}, true);
    if (TFileItem* record = index >= 0 ? FileRecord(*this, index) : nullptr) {
        record->Marked = !record->Marked;
        viewport()->update();
    }
}

void vcl::TListBox::ClickDeselect(int32_t x, int32_t y)
{
    if (ItemCount() == 0 || ItemIndex() < 0 || ItemAtPos({x, y}, true) >= 0) return;
    SetItemIndex(-1);
    clearSelection();
}

void vcl::TListBox::ToggleSelectAll()
{
    SetAllSelected(*this, SelCount() < ItemCount());
}

void vcl::TListBox::DeleteSelected()
{
    const int32_t current = ItemIndex();
    BeginUpdate();
    for (int32_t i = ItemCount() - 1; i >= 0; --i)
        if (Selected(i)) DeleteItem(i);
    EndUpdate();
    if (current >= 0 && current < ItemCount()) SetItemIndex(current);
}

void vcl::TListBox::DragMoveItem(int32_t targetY, int32_t sourceY)
{
    const int32_t source = ItemAtPos({8, sourceY}, true);
    if (source < 0) return;
    int32_t target = ItemAtPos({8, targetY}, true);
    if (target == source) return;
    if (target < 0) target = ItemCount() - 1;
    const QString text = Item(source);
    TObject* object = Object(source);
    DeleteItem(source);
    InsertItem(target, text, object);
}

void vcl::TListBox::SortItems(const std::function<bool(const TListEntry&, const TListEntry&)>& less)
{
    const int32_t n = ItemCount();
    if (n < 2) return;
    std::vector<TListEntry> entries;
    entries.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        entries.push_back({Item(i), Object(i)});
    std::stable_sort(entries.begin(), entries.end(), less);
    BeginUpdate();
    clearSelection();
    for (int32_t i = 0; i < n; ++i) {
        const TListEntry& entry = entries[static_cast<size_t>(i)];
        SetItem(i, entry.Text);
        SetObject(i, entry.Object);
    }
    EndUpdate();
}

int32_t vcl::TListBox::MarkedCount() const
{
    int32_t marked = 0;
    for (int32_t i = 0; i < ItemCount(); ++i)
        if (const TFileItem* record = FileRecord(*this, i); record != nullptr && record->Marked) ++marked;
    return marked;
}

void vcl::TListBox::UnmarkAll()
{
    for (int32_t i = 0; i < ItemCount(); ++i)
        if (TFileItem* record = FileRecord(*this, i)) record->Marked = false;
    viewport()->update();
}

void vcl::TListBox::InvertMarks()
{
    for (int32_t i = 0; i < ItemCount(); ++i)
        if (TFileItem* record = FileRecord(*this, i)) record->Marked = !record->Marked;
    viewport()->update();
}

// --- Free routines ---

QString ListPositionText(const vcl::TListBox& list, const QString& text)
{
    const int32_t current = list.ItemIndex();
    if (current < 0 || current >= list.ItemCount() || IsListSeparator(list.Item(current).toStdString()))
        return text;
    int32_t n = 0;
    int32_t position = 0;
    for (int32_t i = 0; i < list.ItemCount(); ++i) {
        if (IsListSeparator(list.Item(i).toStdString())) continue;
        ++n;
        if (i == current) position = n;
    }
    return QStringLiteral("%1/%2 ").arg(position).arg(n) + list.Item(current);
}

void ShowListItemHint(vcl::TCustomControl& panel, const vcl::TListBox& list, int32_t itemHeight, int32_t dx,
                      int32_t dy)
{
    const int32_t current = list.ItemIndex();
    const int32_t firstVisible = list.ItemAtPos({20, ScaleByDpi(4)}, true);
    if (current < 0 || firstVisible < 0 || itemHeight <= 0) {
        panel.SetVisible(false);
        return;
    }
    const QString text = list.Item(current);
    panel.SetHint(text);
    const int32_t textWidth = panel.Canvas().TextWidth(text);
    panel.SetBounds(list.Left() + list.Width() + dx - ScaleByDpi(8),
                    list.Top() + (current - firstVisible) * itemHeight + dy - ScaleByDpi(2), textWidth + 8,
                    panel.Height());
    panel.SetVisible(list.Width() - ScaleByDpi(10) < textWidth);
}

void PaintHintPanel(vcl::TCustomControl& panel)
{
    vcl::TCanvas& canvas = panel.Canvas();
    canvas.Brush.Color = ColorAdd(ColorSub(vcl::SysColor(vcl::clBtnFace), 0x180000), 0x000404);
    canvas.Brush.Style = vcl::bsSolid;
    canvas.Pen.Color = vcl::clBtnShadow;
    canvas.Pen.Style = vcl::psSolid;
    canvas.Pen.Mode = vcl::pmCopy;
    canvas.Rectangle(0, 0, panel.Width(), panel.Height());
    canvas.Font.Color = vcl::clWindowText;
    canvas.Brush.Style = vcl::bsClear;
    const QString text = panel.Hint();
    canvas.TextOut(4, (panel.Height() - canvas.TextHeight(QStringLiteral("0dp"))) / 2, text);
    canvas.Brush.Style = vcl::bsSolid;
}

void MoveSelectedItem(vcl::TListBox& destination, vcl::TListBox& source)
{
    const int32_t current = source.ItemIndex();
    if (current < 0 || current >= source.ItemCount()) return;
    destination.AddObject(source.Item(current), source.Object(current));
    source.DeleteItem(current);
}

void MoveSelectedItems(vcl::TListBox& destination, vcl::TListBox& source)
{
    for (int32_t i = 0; i < source.ItemCount(); ++i)
        if (source.Selected(i)) destination.AddObject(source.Item(i), source.Object(i));
    for (int32_t i = source.ItemCount() - 1; i >= 0; --i)
        if (source.Selected(i)) source.DeleteItem(i);
}

void SetListHorizontalExtent(vcl::TListBox& list, bool fileNamesOnly)
{
    const QFontMetrics metrics(list.font());
    int32_t widest = -1;
    for (int32_t i = 0; i < list.ItemCount(); ++i) {
        QString text = list.Item(i);
        if (text.size() <= 29) continue;
        if (fileNamesOnly) text = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
        widest = std::max(widest, static_cast<int32_t>(metrics.horizontalAdvance(text)));
    }
    list.SetScrollWidth(widest < 0 ? 0 : widest + 20);
}

void ScaleListItemHeights(std::initializer_list<vcl::TListBox*> lists, int32_t extra)
{
    const int32_t ppi = vcl::UiServices().PixelsPerInch();
    if (ppi < 105) return;
    for (vcl::TListBox* list : lists)
        if (list != nullptr && list->ItemHeight() != 0)
            list->SetItemHeight(extra + ppi * list->ItemHeight() / 96);
}

void CopyFileListToClipboard(const vcl::TListBox& list, const std::string& folder)
{
    if (list.ItemCount() == 0) return;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::vector<std::string> paths;
    for (int32_t i = 0; i < list.ItemCount(); ++i)
        if (const TFileItem* record = FileRecord(list, i); record != nullptr && record->Marked)
            paths.push_back(prefix + list.Item(i).toStdString());
    PutFilesOnClipboard(paths);
}

void CopySelectedFilesToClipboard(const vcl::TListBox& list)
{
    PutFilesOnClipboard(SelectedTexts(list));
}

void CutSelectedFilesToClipboard(vcl::TListBox& list)
{
    CopySelectedFilesToClipboard(list);
    list.DeleteSelected();
}

void CopyAllFilesToClipboard(const vcl::TListBox& list)
{
    std::vector<std::string> paths;
    for (int32_t i = 0; i < list.ItemCount(); ++i)
        paths.push_back(list.Item(i).toStdString());
    PutFilesOnClipboard(paths);
}

void PasteFilesFromClipboard(vcl::TListBox& list)
{
    if (ClipboardNotFileList()) return;
    int32_t index = list.ItemIndex();
    for (const std::string& line : ClipboardFileLines()) {
        const QString path = QString::fromStdString(line);
        if (list.IndexOf(path) >= 0) continue;
        if (index >= 0)
            list.InsertItem(index++, path);
        else
            list.AddItem(path);
    }
    if (index > 0) list.SetSelected(index, false);
}

void SelectComboText(vcl::TComboBox& combo, const QString& text, const QString& alternative)
{
    if (combo.Text() == text) return;
    int32_t index = combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && !alternative.isEmpty() && combo.ItemIndex() < 0)
        index = combo.findText(alternative, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && combo.ItemIndex() < 0 && combo.ItemCount() > 0) index = 0;
    if (index >= 0) combo.SetItemIndex(index);
}

void SaveControlLayout(TControlLayout& layout, std::initializer_list<QWidget*> controls)
{
    layout.Count = 0;
    for (QWidget* control : controls) {
        if (layout.Count >= static_cast<int32_t>(layout.Entries.size())) break;
        if (control == nullptr) continue;
        layout.Entries[static_cast<size_t>(layout.Count++)] = {control, control->x(), control->width()};
    }
}

void RestoreControlLayout(const TControlLayout& layout)
{
    for (int32_t i = 0; i < layout.Count; ++i) {
        const TControlLayout::TEntry& entry = layout.Entries[static_cast<size_t>(i)];
        if (entry.Control)
            entry.Control->setGeometry(entry.Left, entry.Control->y(), entry.Width, entry.Control->height());
    }
}

} // namespace ov
