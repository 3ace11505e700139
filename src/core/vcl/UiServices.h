#pragma once

#include "vcl/FileDialogParams.h"
#include "vcl/SystemColors.h"
#include "vcl/TRect.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ov::vcl {

class TBitmap;

// Message-box flags and results, with the values of the Windows API.
// Buttons (bits 0-3):
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
// Icon (bits 4-7):
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
// Behaviour:
inline constexpr uint32_t MB_TASKMODAL = 0x2000;
inline constexpr uint32_t MB_TOPMOST = 0x40000;

// Ids of the pressed button.
inline constexpr int32_t IDOK = 1;
inline constexpr int32_t IDCANCEL = 2;
inline constexpr int32_t IDABORT = 3;
inline constexpr int32_t IDRETRY = 4;
inline constexpr int32_t IDIGNORE = 5;
inline constexpr int32_t IDYES = 6;
inline constexpr int32_t IDNO = 7;

// The button ids of a box with the given flags, in the order they are shown.
// Unknown button kinds give a box with OK alone.
std::vector<int32_t> MessageBoxButtonIds(uint32_t flags);

// The application-wide cursor shown over all windows.
enum class TCursorKind
{
    Default,  // each window's own cursor (normally the arrow)
    Wait,     // the hourglass
    AppStart, // the arrow with a small hourglass: work in the background
};

// What the program asks of the person in front of it and of the window system:
// boxes, file, folder and colour dialogs, the cursor, the keyboard, the bell,
// the clipboard, the desktop's browser and the screen's resolution. The Qt
// implementation is installed by the program; tests install a
// TRecordingUiServices; anything else gets the headless one. A later area adds
// its calls here with an answer in all three. All calls are made on the GUI
// thread.
class IUiServices
{
public:
    virtual ~IUiServices() = default;

    // A modal box titled Caption showing Text, with buttons, icon and
    // behaviour from the MB_ Flags; returns the id of the pressed button.
    virtual int32_t MessageBox(const std::string& caption, const std::string& text, uint32_t flags) = 0;

    // A modal box titled Caption asking for one line of text under Prompt,
    // its field starting with DefaultText; the text when the user confirmed,
    // std::nullopt when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                                const std::string& defaultText) = 0;

    virtual void SetCursor(TCursorKind kind) = 0;

    // Whether the key with the virtual-key number is down (VK_SHIFT,
    // VK_CONTROL, VK_MENU); false when the state cannot be read.
    virtual bool IsKeyDown(int32_t virtualKey) = 0;

    virtual void Beep() = 0;

    // The mouse cursor's position on the screen.
    virtual TPoint CursorPos() = 0;
    // The longest time between the two clicks of a double click, in ms.
    virtual int32_t DoubleClickTime() = 0;
    // Plays the WAV file Path in the background; a sound still playing is
    // stopped first. Nothing is reported when it cannot be played.
    virtual void PlaySoundFile(const std::string& path) = 0;

    // The open-file dialog for Params; true when the user confirmed, and then
    // FileName, Files and FilterIndex hold the choice (see TFileDialogParams).
    virtual bool OpenFileDialog(TFileDialogParams& params) = 0;
    // The save-file dialog; the same contract with one chosen file.
    virtual bool SaveFileDialog(TFileDialogParams& params) = 0;
    // A dialog choosing a folder, starting at Folder; true and the chosen
    // folder in Folder when the user confirmed.
    virtual bool FolderDialog(const std::string& title, std::string& folder) = 0;
    // The colour dialog starting at Color ($00BBGGRR or a system colour);
    // true and the chosen plain colour in Color when the user confirmed.
    virtual bool ColorDialog(TColor& color) = 0;

    // The clipboard's text, empty when it holds none.
    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    // A copy of the clipboard's picture as a 32-bit bitmap (opaque pixels:
    // fourth byte 0); null when the clipboard holds none.
    virtual std::unique_ptr<TBitmap> ClipboardPicture() = 0;
    // Whether the clipboard holds a picture.
    virtual bool ClipboardHasPicture() = 0;
    // Replaces the clipboard's content by the picture of a 32-bit Bitmap,
    // with a marker of this copy (the process and a running number) that
    // other programs ignore; returns that marker.
    virtual std::string SetClipboardPicture(const TBitmap& bitmap) = 0;
    // The marker that came with the clipboard's picture: empty for a picture
    // another program (or another run of this one) put there, or none.
    // Comparing it with the marker a copy returned tells the program's own
    // copy from a foreign one.
    virtual std::string ClipboardPictureMarker() = 0;
    // Empties the clipboard.
    virtual void ClearClipboard() = 0;

    // Opens a web address or a local page (the help) with the desktop's
    // program for it; false when nothing could open it.
    virtual bool OpenUrl(const std::string& url) = 0;

    // The screen's logical pixels per inch (96 at 100 % scale).
    virtual int32_t PixelsPerInch() = 0;

    // The families of the fonts installed on the system ("DejaVu Sans").
    virtual std::vector<std::string> FontFamilies() = 0;

    // The family of the face the system hands out when asked for Name: Name
    // itself, a stand-in or a fallback; "" when it has none. Without font
    // matching, Name when FontFamilies lists it (defined with the rules of
    // faces, FontFaces.cpp).
    virtual std::string ResolvedFontFamily(const std::string& name);
};

// The services without a person or a window system: boxes are written to a
// stream (standard error unless told otherwise) and answered with their
// first button, input boxes are cancelled, keys are up, the cursor is only
// remembered and the mouse stays at (0, 0), the bell and the sounds are silent, every dialog is cancelled,
// the clipboard lives in the process, nothing opens a web address, the
// screen has 96 pixels per inch and no font is known.
class THeadlessUiServices : public IUiServices
{
public:
    THeadlessUiServices();
    explicit THeadlessUiServices(std::ostream& out);
    ~THeadlessUiServices() override;

    int32_t MessageBox(const std::string& caption, const std::string& text, uint32_t flags) override;
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    void SetCursor(TCursorKind kind) override { cursor_ = kind; }
    bool IsKeyDown(int32_t) override { return false; }
    void Beep() override {}
    TPoint CursorPos() override { return {0, 0}; }
    int32_t DoubleClickTime() override { return 500; }
    void PlaySoundFile(const std::string&) override {}
    bool OpenFileDialog(TFileDialogParams&) override { return false; }
    bool SaveFileDialog(TFileDialogParams&) override { return false; }
    bool FolderDialog(const std::string&, std::string&) override { return false; }
    bool ColorDialog(TColor&) override { return false; }
    std::string ClipboardText() override { return clipboard_; }
    void SetClipboardText(const std::string& text) override;
    std::unique_ptr<TBitmap> ClipboardPicture() override;
    bool ClipboardHasPicture() override { return picture_ != nullptr; }
    std::string SetClipboardPicture(const TBitmap& bitmap) override;
    std::string ClipboardPictureMarker() override { return picture_ ? marker_ : std::string(); }
    void ClearClipboard() override;
    bool OpenUrl(const std::string&) override { return false; }
    int32_t PixelsPerInch() override { return 96; }
    std::vector<std::string> FontFamilies() override { return {}; }

    TCursorKind Cursor() const { return cursor_; }

private:
    std::ostream& out_;
    TCursorKind cursor_ = TCursorKind::Default;
    std::string clipboard_;
    std::unique_ptr<TBitmap> picture_;
    std::string marker_;
};

// A new marker of a clipboard copy of this process: its id and a running
// number.
std::string NewClipboardMarker();

// The installed services; the headless ones until something else is installed.
IUiServices& UiServices();

// Installs Services (not owned; it must outlive its use). nullptr puts the
// headless default back.
void SetUiServices(IUiServices* services);

} // namespace ov::vcl
