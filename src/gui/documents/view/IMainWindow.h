#pragma once

#include <string_view>

namespace ov {

namespace vcl {
class TMenuItem;
}
class TBinaryDownload;

// The main window as the image windows and the windows of the tools, the
// atlas and the scripts reach it beyond IMainForm: its menu items, the stop
// of a long Open and the run's downloader. The program's main window
// implements it; those windows find it among the live forms and do nothing
// when there is none.
class IMainWindow
{
public:
    virtual ~IMainWindow() = default;

    // The menu item of that component name; null when there is none.
    virtual vcl::TMenuItem* FindItem(std::string_view name) const = 0;
    // The files an Open still has to read are left (Escape in an image
    // window).
    virtual void CancelOpen() = 0;
    // The survey images' downloader, made on first use.
    virtual TBinaryDownload& BinaryDownload() = 0;
};

} // namespace ov
