#include "app/plugins/PluginCallback.h"

#include "app/IMDIFrame.h"
#include "app/plugins/IPluginDialogs.h"
#include "base/Utf8.h"
#include "documents/IMainChild.h"
#include "vcl/MessageBoxes.h"

#include <exception>
#include <string>

namespace ov {

namespace {

int32_t& NewWindowZoomValue()
{
    static int32_t zoom = 0;
    return zoom;
}

// A text a plug-in passed in: NUL-terminated 8-bit, read as UTF-8 with bytes
// that are not taken as Latin-1.
std::string TextIn(int64_t address)
{
    if (address == 0) return {};
    return Utf8FromUtf8OrLatin1(reinterpret_cast<const char*>(address));
}

int64_t UnknownCommand()
{
    vcl::ShowErrorBox("Error", "PLUGIN ERROR: Unknown command");
    return 1;
}

int64_t Dispatch(uint8_t command, int64_t p1, int64_t p2, int64_t p3)
{
    switch (command) {
    case 17:
        return PluginInterfaceVersion;
    case 40: {
        IPluginDialogs* dialogs = PluginDialogs();
        return dialogs != nullptr && dialogs->Execute(TextIn(p1), TextIn(p2), static_cast<int32_t>(p3)) ? 1
                                                                                                        : 0;
    }
    case 41: {
        IPluginDialogs* dialogs = PluginDialogs();
        const std::string name = TextIn(p1);
        if (dialogs == nullptr || !dialogs->Exists(name)) {
            vcl::ShowErrorBox("Error", "PLUGIN ERROR: Unknown dialog name in ac_getdialogparam");
            return 0;
        }
        return reinterpret_cast<int64_t>(dialogs->GetParam(name, static_cast<int32_t>(p2)));
    }
    case 43:
        if (IPluginDialogs* dialogs = PluginDialogs())
            dialogs->EnableParam(TextIn(p1), static_cast<int32_t>(p2), p3 != 0);
        return 0;
    default:
        return UnknownCommand();
    }
}

} // namespace

int64_t PluginCallback(int64_t command, int64_t p1, int64_t p2, int64_t p3)
{
    try {
        return Dispatch(static_cast<uint8_t>(command & 0xFF), p1, p2, p3);
    } catch (const std::exception& e) {
        vcl::ShowErrorBox("ERROR", e.what());
    } catch (...) {
        vcl::ShowErrorBox("ERROR", "Plug-in command failed");
    }
    return 0;
}

int64_t PluginWindowValue(IMainChild* window)
{
    return reinterpret_cast<int64_t>(window);
}

IMainChild* PluginWindowOfValue(int64_t value)
{
    const IMDIFrame* frame = ApplicationMDIFrame();
    if (value == 0 || frame == nullptr) return nullptr;
    for (int32_t i = 0; i < frame->MDIChildCount(); ++i) {
        IMainChild* window = frame->MDIChild(i);
        if (window != nullptr && PluginWindowValue(window) == value)
            return window->IsClosing() || window->GetDocument() == nullptr ? nullptr : window;
    }
    return nullptr;
}

int64_t PluginWindowHandle(IMainChild* window)
{
    return window == nullptr ? 0 : window->NativeHandle();
}

int32_t NewWindowZoom()
{
    return NewWindowZoomValue();
}

void SetNewWindowZoom(int32_t zoom)
{
    NewWindowZoomValue() = zoom >= -8 && zoom <= 7 ? zoom : 0;
}

void ResetPluginCallback()
{
    NewWindowZoomValue() = 0;
}

} // namespace ov
