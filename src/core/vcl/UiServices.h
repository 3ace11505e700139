#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace ov::vcl {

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
// boxes, the cursor, the keyboard and the bell. The Qt implementation is
// installed by the program; tests install a TRecordingUiServices; anything
// else gets the headless one. Each later area (file and colour dialogs,
// clipboard, help) adds its calls here with an answer in all three.
// All calls are made on the GUI thread.
class IUiServices
{
public:
    virtual ~IUiServices() = default;

    // A modal box titled Caption showing Text, with buttons, icon and
    // behaviour from the MB_ Flags; returns the id of the pressed button.
    virtual int32_t MessageBox(const std::string& caption, const std::string& text, uint32_t flags) = 0;

    virtual void SetCursor(TCursorKind kind) = 0;

    // Whether the key with the virtual-key number is down (VK_SHIFT,
    // VK_CONTROL, VK_MENU); false when the state cannot be read.
    virtual bool IsKeyDown(int32_t virtualKey) = 0;

    virtual void Beep() = 0;
};

// The services without a person or a window system: boxes are written to a
// stream (standard error unless told otherwise) and answered with their
// first button, keys are up, the cursor is only remembered, the bell is silent.
class THeadlessUiServices : public IUiServices
{
public:
    THeadlessUiServices();
    explicit THeadlessUiServices(std::ostream& out);

    int32_t MessageBox(const std::string& caption, const std::string& text, uint32_t flags) override;
    void SetCursor(TCursorKind kind) override { cursor_ = kind; }
    bool IsKeyDown(int32_t) override { return false; }
    void Beep() override {}

    TCursorKind Cursor() const { return cursor_; }

private:
    std::ostream& out_;
    TCursorKind cursor_ = TCursorKind::Default;
};

// The installed services; the headless ones until something else is installed.
IUiServices& UiServices();

// Installs Services (not owned; it must outlive its use). nullptr puts the
// headless default back.
void SetUiServices(IUiServices* services);

} // namespace ov::vcl
