#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov::vcl {

// What an open or save dialog is asked for, and on OK what was chosen. The
// dialog changes FileName, Files and FilterIndex only when the user confirms.
struct TFileDialogParams
{
    std::string Title;              // empty: the window system's own title
    std::string Filter;             // "Description|*.a;*.b|Description|*.c"
    int32_t FilterIndex = 1;        // the selected filter, counted from 1
    std::string InitialDir;         // empty: the dialog's own choice
    std::string FileName;           // the proposed name; on OK the (first) chosen file
    std::vector<std::string> Files; // on OK every chosen file, one unless MultiSelect
    std::string DefaultExt;         // without the dot: added to a typed name that has none
    bool MultiSelect = false;       // open: several files may be chosen
    bool OverwritePrompt = false;   // save: confirm before an existing file is replaced
    // Called when the user picks another file type (filter index from 1)
    // with the name typed so far (no folder); a non-empty answer replaces
    // the typed name.
    std::function<std::string(int32_t filterIndex, const std::string& typedName)> OnTypeChange;
    // Called with the full path of each file the user highlights before
    // choosing (a live preview); may be empty.
    std::function<void(const std::string& fileName)> OnSelectionChange;

    // Equal in everything but the callbacks.
    bool operator==(const TFileDialogParams& other) const;
};

// One entry of a dialog filter: the text the list shows and its name patterns.
struct TDialogFilterItem
{
    std::string Description;
    std::vector<std::string> Patterns;

    bool operator==(const TDialogFilterItem&) const = default;
};

// The entries of a filter text "Description|*.a;*.b|…": texts alternate between
// description and patterns; patterns are separated by ";" with blanks around
// them dropped, and an empty pattern text stands for "*". A description
// without a pattern text after it is ignored.
std::vector<TDialogFilterItem> ParseDialogFilter(const std::string& filter);

// The extension (without the dot) a save dialog adds to a typed name that
// has none while the type FilterIndex (from 1) is chosen, so that the name
// asked about before replacing a file is the name written: DefaultExt when
// the type lists it or lists every file, else the type's first plain
// "*.ext", else DefaultExt ("x" under "PNG|*.png" is "x.png", under "All
// files|*.*" with DefaultExt "txt" "x.txt").
std::string TypedNameExtension(const TFileDialogParams& params, int32_t filterIndex);

} // namespace ov::vcl
