#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The file of the control states in the configuration folder.
constexpr std::string_view AutosaverFileName = "Orvetica90UI.ini";

// The Tag of the controls whose state dialogs remember from run to run.
constexpr int32_t AutosaveTag = 12345;

// The remembered states of dialog controls (edit texts, check marks, chosen
// items) as lines "identifier%value", one per control. The identifier names
// the form and the control, FORM?CONTROL in upper case, stored scrambled;
// lines of other forms, and lines of any other shape, stay in the list
// untouched, so one file holds the controls of every dialog. The windows'
// half (StoreForm, RestoreForm, ApplyValue) walks a form's tagged controls.
//
// GUI thread only.
class TAutosaver
{
public:
    std::vector<std::string> Lines;

    // ConfigFolder of FolderName followed by FileName.
    static std::string ConfigFilePath(std::string_view folderName, std::string_view fileName);

    // Replaces Lines with the file's when it exists and can be read (a
    // byte-order mark names the encoding, UTF-8 otherwise); true then. A
    // missing or unreadable file leaves Lines as they were and gives false.
    bool LoadFromConfig(std::string_view folderName, std::string_view fileName);
    bool LoadFromFile(const std::string& path);

    // Writes Lines (UTF-8 with byte-order mark, CR LF after every line)
    // unless the file already holds them; true then too. A failed write
    // gives false and leaves the old file as it was.
    bool SaveToConfig(std::string_view folderName, std::string_view fileName) const;
    bool SaveToFile(const std::string& path) const;

    // Records Value for Identifier: the last line of that identifier becomes
    // identifier + "%" + value, or the line is appended when there is none.
    // An empty identifier records nothing.
    void SetValue(const std::string& identifier, std::string_view value);

    // The scrambled identifier of a control: FormName, "?" and ControlName in
    // upper case, each character substituted by its position. Only digits,
    // letters, "?" and "_" may occur; any other character raises
    // EOrvetica("EncodeIden"). The result has as many characters, drawn from
    // the same 38, so it never holds "%".
    static std::string EncodeIdent(std::string_view formName, std::string_view controlName);
    // The inverse: false, with the names untouched, when an unscrambled
    // character is not allowed or the identifier has no "?" with a name on
    // each side. The form name ends at the first "?".
    static bool DecodeIdent(std::string_view identifier, std::string& formName, std::string& controlName);
};

// The program's one store of control states, loaded at start and saved when
// the main window closes.
extern TAutosaver GlobalAutosaver;

} // namespace ov
