#pragma once

#include "app/filters/AutoProcessorWindows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// The output group of the apply-macro window as its controls stand.
struct TAppMacroOutput
{
    bool SaveImages = false;
    // The three output choices; exactly one is on.
    bool Memory = true;
    bool SameFolder = false;
    bool SelectedFolder = false;
    bool ShowImages = false;
    bool Rename = false;
    bool KeepDateChecked = true;
    bool KeepDateVisible = false;
    int32_t FormatIndex = 0;
    std::string Folder;
    std::string BaseName;
    std::string NumberText;
};

// The batch's choices from the window: Selection the chosen list entry,
// Entries the image list.
TBatchChoices BatchChoicesFrom(const TAppMacroOutput& output, int32_t selection,
                               const std::vector<std::string>& entries);

// Which output controls may be used.
struct TOutputEnabling
{
    // "Memory", "Disk, same folder", "Disk, selected folder", "Change file name".
    bool Choices = false;
    bool FolderField = false;
    // The format box, "Show images" and the keep-date box.
    bool FormatAndShow = false;
    // The name and number fields.
    bool NameAndNumber = false;
};
TOutputEnabling OutputEnablingOf(const TAppMacroOutput& output);

// Entry 0 of the macro or script list.
std::string AppMacroEntryZero(bool scriptMode);
// Entry N can be applied: 0 always, a macro slot with steps, a script entry
// with its file set.
bool AppMacroEntryUsable(bool scriptMode, int32_t entry);
bool AppMacroOkEnabled(bool imagesListed, bool scriptMode, int32_t entry);

// Writing the list would overwrite its inputs without asking: "Disk, same
// folder", or a chosen folder that holds any entry's file (files and open
// images' paths alike), unless the names change.
bool OverwriteQuestionNeeded(const TAppMacroOutput& output, const std::vector<std::string>& entries);

// Names from the browser or a drop: when they do not all share the first
// one's extension only those whose extension occurs in FilterText are kept;
// names without extension never.
std::vector<std::string> AcceptedDroppedNames(const std::vector<std::string>& names,
                                              const std::string& filterText);
// Appends Name unless List holds it; a video (AVI, SER) is processed alone,
// so it empties List first. True when appended.
bool AppendImageEntry(std::vector<std::string>& list, const std::string& name);

// The name field refuses blanks and * < > ? |; the number field takes digits
// only (and Backspace, code 8).
bool NameFieldAccepts(char32_t ch);
bool NumberFieldAccepts(char32_t ch);
inline constexpr int32_t kNumberFieldMaxLength = 6;

// The input folder can move to Folder: an existing absolute folder.
bool UsableInputFolder(const std::string& folder);

} // namespace ov
