/*
 * Stands in for the main window in a run without a screen. The constructor installs the desk and a
 * factory whose windows go into windows_, which owns them, while order_ holds plain pointers,
 * front first. Activate and Remove keep that order, the MDI queries read it, and the message pump
 * calls FreeClosed to delete what has closed.
 */
#include "app/headless/HeadlessDesk.h"

#include "app/headless/HeadlessChild.h"
#include "documents/IMainChild.h"
#include "ui/MessagePump.h"

#include <algorithm>

namespace ov {

namespace {

// The client area a window-less run reports, so that zooms that fit the
// image into it have a size to work with.
constexpr int32_t kClientWidth = 1920;
constexpr int32_t kClientHeight = 1080;

} // namespace

THeadlessDesk::THeadlessDesk()
{
    SetApplicationMainForm(this);
    SetApplicationMDIFrame(this);
    SetMainChildFactory([this]() -> IMainChild* {
        windows_.push_back(std::make_unique<THeadlessChild>(*this));
        return windows_.back().get();
    });
    SetMessagePump([this] { FreeClosed(); });
}

THeadlessDesk::~THeadlessDesk()
{
    // The pump and the factory capture this, so both are taken out before the members they use are
    // emptied.
    SetMessagePump(nullptr);
    SetMainChildFactory(nullptr);
    order_.clear();
    // Newest first, so that a document's copies go before it.
    while (!windows_.empty())
        windows_.pop_back();
    SetApplicationMDIFrame(nullptr);
    SetApplicationMainForm(nullptr);
}

void THeadlessDesk::Activate(THeadlessChild& child)
{
    // Erasing first keeps a window in the list only once: activating C in A, B, C gives C, A, B.
    std::erase(order_, &child);
    order_.insert(order_.begin(), &child);
}

void THeadlessDesk::Remove(THeadlessChild& child)
{
    std::erase(order_, &child);
}

void THeadlessDesk::FreeClosed()
{
    // A closing window must have left order_ through Remove by now, or order_ would keep a
    // dangling pointer.
    std::erase_if(windows_, [](const std::unique_ptr<THeadlessChild>& w) { return w->IsClosing(); });
}

IMainChild* THeadlessDesk::ActiveMDIChild() const
{
    return order_.empty() ? nullptr : order_.front();
}

int32_t THeadlessDesk::MDIChildCount() const
{
    return static_cast<int32_t>(order_.size());
}

IMainChild* THeadlessDesk::MDIChild(int32_t index) const
{
    return index >= 0 && index < MDIChildCount() ? order_[static_cast<size_t>(index)] : nullptr;
}

void THeadlessDesk::GetMDIClientSize(int32_t& width, int32_t& height) const
{
    width = kClientWidth;
    height = kClientHeight;
}

TRect THeadlessDesk::Bounds() const
{
    return TRect{0, 0, kClientWidth, kClientHeight};
}

} // namespace ov
