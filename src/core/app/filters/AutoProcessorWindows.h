#pragma once

#include "vcl/ModalResult.h"
#include "vcl/WindowFamily.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// What the apply-macro window hands a batch after OK: the list and the
// output choices, already reduced to what the run needs.
struct TBatchChoices
{
    // The entries of the image list: full paths and "[ " + display name + " ]".
    std::vector<std::string> Entries;
    // "Save images" and not "Memory".
    bool ToDisk = false;
    // "Save images" and "Memory".
    bool KeepInMemory = false;
    bool Rename = false;
    bool ShowImages = false;
    bool KeepDate = false;
    // 0: no macro (or the editor's script), 1..8: the slot or library script.
    int32_t Selection = 0;
    int32_t FirstNumber = 0;
    int32_t Digits = 1;
    // 0 FITS, 1 PNG-FITS, 2 PNG 16 bit, 3 PNG 8 bit, 4 JPEG, 5 BMP.
    int32_t FormatIndex = 0;
    std::string BaseName;
    // Empty unless "Disk, selected folder".
    std::string OutputFolder;
};

// The apply-macro window as a batch drives it; made on first use through
// vcl::TFormFactory<IAppMacroDialog> and kept for the run.
class IAppMacroDialog
{
public:
    virtual ~IAppMacroDialog() = default;
    virtual void SetInputFolder(const std::string& folder) = 0;
    // The file-type box takes the program's image filter.
    virtual void SetFileFilter(const std::string& filter) = 0;
    virtual void SetScriptMode(bool scriptMode) = 0;
    virtual vcl::TModalResult ShowModal() = 0;
    virtual TBatchChoices Choices() const = 0;
};

// The batch progress window, made at start and kept for the run: it
// registers itself with SetFormProgMacro.
class IFormProgMacro
{
public:
    virtual ~IFormProgMacro() = default;
    // Images of Units each; ShowImageGauge shows the per-image row. Clears
    // Cancelled.
    virtual void Setup(int32_t images, int32_t units, bool showImageGauge) = 0;
    virtual void ShowWindow() = 0;
    virtual void CloseWindow() = 0;
    // The overall gauge advances one unit.
    virtual void Step() = 0;
    virtual void SetImageProgress(int32_t percent) = 0;
    virtual void SetTexts(const std::string& fileText, const std::string& stepText) = 0;
    // The image-progress hook's handler while a batch runs.
    virtual bool Progress(int32_t total, int32_t done, int32_t step, int32_t steps) = 0;
    virtual bool Cancelled() const = 0;
};

inline IFormProgMacro* FormProgMacro()
{
    return vcl::WindowSlot<IFormProgMacro>();
}
inline void SetFormProgMacro(IFormProgMacro* window)
{
    vcl::WindowSlot<IFormProgMacro>() = window;
}

// The script window as a batch in script mode drives it; made through
// vcl::TFormFactory<IBatchScript> (the main window installs it).
class IBatchScript
{
public:
    virtual ~IBatchScript() = default;
    // Shows the script window beside the main window, which learns of the
    // script's end.
    virtual void ShowBesideMainWindow() = 0;
    virtual void LoadLibraryScript(int32_t n) = 0;
    virtual void DetectPrintStatements() = 0;
    // False when the script did not start (a compile error).
    virtual bool CompileAndRun(bool clearOutput) = 0;
    virtual bool IsWaiting() const = 0;
    virtual void StopScript() = 0;
};

} // namespace ov
