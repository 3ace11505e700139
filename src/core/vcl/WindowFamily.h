#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ov::vcl {

// The open windows of one class, in the order they were created. Core code
// reaches windows it cannot see (tool windows, dialogs) through such a
// registry instead of walking all forms: a window adds itself when it is
// created and removes itself when it is destroyed. The registry does not own
// the windows. GUI thread only.
//
//   ZoomWindows().Add(*this);              // in the window's FormCreate
//   ZoomWindows().ForEach([&](IFormZoom& w) { w.SetDocument(doc, true); });
//   ZoomWindows().Remove(*this);           // in its FormDestroy
template <class T> class TWindowFamily
{
public:
    // Appends Window unless it is listed already.
    void Add(T& window)
    {
        if (!Contains(&window)) windows_.push_back(&window);
    }
    void Remove(T& window) { std::erase(windows_, &window); }
    int32_t Count() const { return static_cast<int32_t>(windows_.size()); }
    bool Contains(const T* window) const
    {
        return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
    }
    // A copy of the list.
    std::vector<T*> Windows() const { return windows_; }

    // Calls F for each window in creation order. A window may open or close
    // windows meanwhile: the walk goes over the windows listed when it began
    // and skips those removed since.
    template <class F> void ForEach(F&& f) const
    {
        for (T* window : Windows())
            if (Contains(window)) f(*window);
    }

    // The first window for which Pred holds, null when none.
    template <class P> T* FindIf(P&& pred) const
    {
        for (T* window : windows_)
            if (pred(*window)) return window;
        return nullptr;
    }

private:
    std::vector<T*> windows_;
};

// The one open window of a class that exists at most once: null while there
// is none. The window stores itself here when created and clears the slot
// when destroyed.
template <class T> T*& WindowSlot()
{
    static T* window = nullptr;
    return window;
}

} // namespace ov::vcl
