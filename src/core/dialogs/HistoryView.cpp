/*
 * Decides which history list is shown, maps window rows to its entries and carries out the file
 * and clipboard commands. A non-empty OwnList takes precedence over the document: OpenFile fills
 * it and TakeDocument empties it. Entries are stored oldest first but shown newest first, so rows
 * and clipboard lines count backwards.
 */
#include "dialogs/HistoryView.h"

#include "base/history/HistoryFile.h"
#include "documents/uAstroDoc.h"
#include "tools/ToolWindowFrame.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"

namespace ov {

const THistoryList& THistoryView::Shown(const TAstroDocument* document) const
{
    // With no document the own list is returned even when empty, so callers need no null check on
    // the result.
    return OwnList.Count() > 0 || document == nullptr ? OwnList : document->History();
}

THistoryList& THistoryView::Shown(TAstroDocument* document)
{
    return OwnList.Count() > 0 || document == nullptr ? OwnList : document->History();
}

void THistoryView::TakeDocument(const TAstroDocument* document)
{
    OwnList.Clear();
    HighlightNewest = document != nullptr && document->CanUndo();
    Offset = 0;
}

int32_t THistoryView::RowEntry(int32_t count, int32_t row) const
{
    // With 10 entries and Offset 2, row 0 shows entry 7 and row 7 entry 0; row 8 gives -1.
    const int32_t index = count - 1 - Offset - row;
    return index >= 0 && index < count ? index : -1;
}

bool THistoryView::ScrollBy(int32_t step, int32_t count)
{
    const int32_t offset = ScrolledOffset(Offset, step, count);
    if (offset == Offset) return false;
    Offset = offset;
    return true;
}

THistoryView::TEnabling THistoryView::Enabling(const TAstroDocument* document,
                                               const TAstroDocument* target) const
{
    const THistoryList& shown = Shown(document);
    const bool entries = shown.Count() > 0;
    TEnabling e;
    e.Save = entries;
    e.Copy = entries;
    e.SaveHeader = entries && target != nullptr;
    e.ResetHeader = target != nullptr;
    // Entries alone are not enough: a list whose FilterCount is 0 can be saved and copied but
    // yields no macro.
    e.CreateMacro = entries && shown.FilterCount() > 0;
    return e;
}

bool THistoryView::OpenFile(const std::string& name)
{
    if (!LoadHistoryFile(OwnList, name)) {
        vcl::ShowErrorBox("ERROR", Translate("Cannot read file") + " " + name);
        return false;
    }
    // Changed only after a successful load. The highlight stands for the document's undo state,
    // which says nothing about entries from a file.
    HighlightNewest = false;
    Offset = 0;
    return true;
}

bool THistoryView::SaveFile(const THistoryList& list, const std::string& name)
{
    if (SaveHistoryFile(list, name)) return true;
    vcl::ShowWriteErrorBox();
    return false;
}

void FillHistoryDisplayTexts(THistoryList& list)
{
    const auto translate = [](const std::string& text) { return Translate(text); };
    for (int32_t i = 0; i < list.Count(); ++i) {
        THistoryItem* item = list.GetItem(i);
        // A text already present is kept, so a later change of language does not alter it.
        if (item->DisplayText.empty()) item->DisplayText = item->ToText(i, translate);
    }
}

std::string HistoryClipboardText(THistoryList& list)
{
    // Must run before the loop, which reads DisplayText directly; this is why the list is not
    // const.
    FillHistoryDisplayTexts(list);
    std::string text;
    for (int32_t i = list.Count() - 1; i >= 0; --i)
        text += list.GetItem(i)->DisplayText + "\r\n";
    return text;
}

std::unique_ptr<THistoryList>& MacroSourceHistory()
{
    // The static lives as long as the program, so a history put here stays until the caller resets
    // or replaces it.
    static std::unique_ptr<THistoryList> history;
    return history;
}

int32_t& HistoryFontStep()
{
    static int32_t step = 0;
    return step;
}

} // namespace ov
