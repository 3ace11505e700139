#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace ov {

namespace vcl {
class TComboBox;
class TCustomControl;
class TListBox;
} // namespace vcl

// The shared routines of the program's lists and combo boxes (the
// multi-select clicks and the item moves are TListBox's own methods).

// "i/n " and the focused item's text, counting only entries that are no
// separators, for window captions; Text when the focused item is a separator
// or there is none.
QString ListPositionText(const vcl::TListBox& list, const QString& text);

// The hint panel beside a list that shows the focused item's whole text
// when the list is too narrow for it (its hint is that text); hidden when
// there is no focused or visible item or ItemHeight is not positive.
void ShowListItemHint(vcl::TCustomControl& panel, const vcl::TListBox& list, int32_t itemHeight, int32_t dx,
                      int32_t dy);
// Paints the hint panel: a framed box with its hint text.
void PaintHintPanel(vcl::TCustomControl& panel);

// The focused item of Source (text and object) moves to the end of
// Destination.
void MoveSelectedItem(vcl::TListBox& destination, vcl::TListBox& source);
// The selected items of Source move to the end of Destination, in order.
void MoveSelectedItems(vcl::TListBox& destination, vcl::TListBox& source);

// The horizontal scroll room of a list: the widest text of the items longer
// than 29 characters (their file names with FileNamesOnly) plus 20; none
// when no item is that long.
void SetListHorizontalExtent(vcl::TListBox& list, bool fileNamesOnly);
// At 105 pixels per inch and more, every list with a row height gets
// Extra + pixels per inch x its row height div 96.
void ScaleListItemHeights(std::initializer_list<vcl::TListBox*> lists, int32_t extra);

// File lists on the clipboard ("#Files" texts, see FileListClipboard.h).
// Folder with the items whose file record is marked; nothing for an empty
// list.
void CopyFileListToClipboard(const vcl::TListBox& list, const std::string& folder);
// The selected items, in list order.
void CopySelectedFilesToClipboard(const vcl::TListBox& list);
// The same, and the selected items leave the list.
void CutSelectedFilesToClipboard(vcl::TListBox& list);
void CopyAllFilesToClipboard(const vcl::TListBox& list);
// The paths of a "#Files" text that the list does not hold are inserted at
// the focused item (or appended); the formerly focused item, now behind
// them, is deselected. Nothing when the clipboard holds another text.
void PasteFilesFromClipboard(vcl::TListBox& list);

// Chooses Text in Combo unless it shows it already; a text that is no item
// gives Alternative while nothing is chosen, and failing that the first
// item.
void SelectComboText(vcl::TComboBox& combo, const QString& text, const QString& alternative);

// The left and width of up to 20 controls, to put them back later.
struct TControlLayout
{
    struct TEntry
    {
        QPointer<QWidget> Control;
        int32_t Left = 0;
        int32_t Width = 0;
    };
    std::array<TEntry, 20> Entries;
    int32_t Count = 0;
};
void SaveControlLayout(TControlLayout& layout, std::initializer_list<QWidget*> controls);
// Each remembered control back at its left and width, top and height kept.
void RestoreControlLayout(const TControlLayout& layout);

} // namespace ov
