#pragma once

#include <functional>

namespace ov {

class TAstroDocument;

// The path every command that changes a document's pixels in place follows:
// resolve the document, the busy test, preconditions and parameters, the
// duplicate, the outside value, the hourglass and the undo level, the
// algorithm, the history item, the views, the History windows, the menus and
// the normal cursor. Each command declares its variant:
//
//   TInPlaceCommand command;
//   command.MayDuplicate = true;
//   command.Prepare = [&](TAstroDocument& doc) { return AskSigma(doc, sigma); };
//   command.Apply = [&](TAstroDocument& doc) { GaussBlur(*doc.Image, sigma); };
//   command.AddHistory = [&](TAstroDocument& doc) { doc.History().AddFilter(...); };
//   RunInPlaceCommand(document, command);
struct TInPlaceCommand
{
    // The command refuses while a live processing dialog is open.
    bool BusyChecked = true;
    // With the image option DuplicateOneOps the command works on a duplicate
    // and leaves the source as it is.
    bool MayDuplicate = false;
    // The algorithm reads pixels outside the image.
    bool ReadsOutside = false;
    // What the image menus offer changes with the result (calibration,
    // colour or data format).
    bool ChangesImageMenus = false;
    // Pending messages are processed before the work begins (after the
    // parameters were asked).
    bool PumpBeforeWork = false;
    // Preconditions (with their messages) and parameters; false stops the
    // command with no change. Optional.
    std::function<bool(TAstroDocument&)> Prepare;
    // The algorithm on the document's image; it may throw.
    std::function<void(TAstroDocument&)> Apply;
    // Appends the command's history item. Optional.
    std::function<void(TAstroDocument&)> AddHistory;
};

// Runs Command on Document (null: the active document). Returns the document
// worked on (the duplicate when one was made); null when the command refused
// or stopped, or when the document closed while messages were processed.
// When the algorithm throws, the image is put back from its undo level (no
// history item, the modified flag as before), the cursor restored and the
// exception passed on to the caller, which shows it in the "ERROR" box.
TAstroDocument* RunInPlaceCommand(TAstroDocument* document, const TInPlaceCommand& command);

} // namespace ov
