#pragma once

#include "base/history/THistoryList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TAstroDocument;

// What the History window shows and does, without the window: the list it
// shows (a history read from a file, else its document's), the highlight of
// the newest entry, the scroll offset, and its commands.
class THistoryView
{
public:
    // A history read from a file; empty otherwise.
    THistoryList OwnList;
    // The newest entry is drawn highlighted (the document could be undone
    // when it was taken).
    bool HighlightNewest = false;
    // How many of the newest entries are scrolled out above the first row.
    int32_t Offset = 0;
    // The macro definer runs from this window: events are drawn grey.
    bool MacroMarking = false;

    // The own list when it has entries or there is no document, else the
    // document's history.
    const THistoryList& Shown(const TAstroDocument* document) const;
    THistoryList& Shown(TAstroDocument* document);

    // A window pinned with a file history keeps it.
    bool KeepsFileHistory(bool pinned) const { return pinned && OwnList.Count() > 0; }
    // The window took Document: its own list is dropped.
    void TakeDocument(const TAstroDocument* document);
    // The entry shown in row Row (0 at the top) of Count entries; -1 none.
    int32_t RowEntry(int32_t count, int32_t row) const;
    bool RowHighlighted(int32_t row) const { return HighlightNewest && Offset == 0 && row == 0; }
    // Scrolls by Step entries over Count; true when the offset changed.
    bool ScrollBy(int32_t step, int32_t count);

    // The commands' enabling, with the window's document (else the active
    // one) as Target.
    struct TEnabling
    {
        bool Save = false;
        bool Copy = false;
        bool SaveHeader = false;
        bool ResetHeader = false;
        bool CreateMacro = false;
    };
    TEnabling Enabling(const TAstroDocument* document, const TAstroDocument* target) const;

    // Reads the history file Name into the own list; false (and an "ERROR"
    // box) when it cannot, the view unchanged. The caller forgets its
    // document and pins the window.
    bool OpenFile(const std::string& name);
    // Writes List to the file Name; false (and the write-error box) when it
    // cannot.
    static bool SaveFile(const THistoryList& list, const std::string& name);
};

// Each entry's display line, made once and kept in the entry (index 0 the
// oldest), in the program's language.
void FillHistoryDisplayTexts(THistoryList& list);
// The display lines newest first, each followed by CR LF.
std::string HistoryClipboardText(THistoryList& list);

// The history handed to the macro definer while "Create macro" runs (a copy
// of the shown list, so a document closed meanwhile leaves nothing
// dangling); null otherwise.
std::unique_ptr<THistoryList>& MacroSourceHistory();

// The History windows' font step for the run, -1..2.
int32_t& HistoryFontStep();

} // namespace ov
