/*
 * Routes user-interface requests to the installed services or, when none are installed, to a
 * process-wide headless object. That object answers boxes without waiting and keeps either a text
 * or a picture as its clipboard, each replacing the other.
 */
#include "vcl/UiServices.h"

#include "vcl/TBitmap.h"

#include <atomic>
#include <iostream>
#include <string>
#include <unistd.h>

namespace ov::vcl {

std::vector<int32_t> MessageBoxButtonIds(uint32_t flags)
{
    // The mask drops icon and behaviour bits: MB_YESNO with MB_ICONQUESTION is 0x24 and leaves 4.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

THeadlessUiServices::THeadlessUiServices() : out_(std::cerr) {}

THeadlessUiServices::THeadlessUiServices(std::ostream& out) : out_(out) {}

THeadlessUiServices::~THeadlessUiServices() = default;

void THeadlessUiServices::SetClipboardText(const std::string& text)
{
    ClearClipboard();
    clipboard_ = text;
}

int32_t THeadlessUiServices::MessageBox(const std::string& caption, const std::string& text, uint32_t flags)
{
    out_ << caption << ": " << text << '\n';
    out_.flush();
    // The list is never empty, so front is valid; MB_YESNO answers IDYES.
    return MessageBoxButtonIds(flags).front();
}

std::unique_ptr<TBitmap> THeadlessUiServices::ClipboardPicture()
{
    // The caller owns a copy and can change it without touching the clipboard.
    return picture_ ? std::make_unique<TBitmap>(*picture_) : nullptr;
}

std::string THeadlessUiServices::SetClipboardPicture(const TBitmap& bitmap)
{
    clipboard_.clear();
    picture_ = std::make_unique<TBitmap>(bitmap);
    marker_ = NewClipboardMarker();
    return marker_;
}

void THeadlessUiServices::ClearClipboard()
{
    clipboard_.clear();
    picture_.reset();
    marker_.clear();
}

std::string NewClipboardMarker()
{
    static std::atomic<uint64_t> counter{0};
    // The atomic increment gives concurrent callers different numbers within the process.
    return std::to_string(getpid()) + ":" + std::to_string(++counter);
}

namespace {

std::atomic<IUiServices*> gInstalled{nullptr};

IUiServices& HeadlessDefault()
{
    static THeadlessUiServices services;
    return services;
}

} // namespace

IUiServices& UiServices()
{
    // Loaded once, so the pointer tested is the one used even if SetUiServices runs in between.
    IUiServices* installed = gInstalled.load();
    return installed ? *installed : HeadlessDefault();
}

void SetUiServices(IUiServices* services)
{
    gInstalled = services;
}

} // namespace ov::vcl
