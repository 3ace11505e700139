#pragma once

#include "app/dialogs/uRecent.h"
#include "vcl/TMenus.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

// Shows a recent-files list as the entries of a submenu, each with its path
// and picture, rebuilt once control returns to the event loop after the list
// changed: a chosen entry whose file opens moves to the top, and its item
// must outlive the click that did it. The submenu is enabled once the list
// has an entry.
class TRecentMenu
{
public:
    // Binds Manager to Menu; OnItemClick gets the path of a chosen entry.
    TRecentMenu(TRecentFilesManager& manager, vcl::TMenuItem& menu);
    TRecentMenu(const TRecentMenu&) = delete;
    TRecentMenu& operator=(const TRecentMenu&) = delete;

    std::function<void(const std::string& path)> OnItemClick;

    // The entries as the menu shows them.
    const std::vector<std::unique_ptr<vcl::TMenuItem>>& Items() const { return items_; }

private:
    void RebuildLater();
    void Rebuild();
    void EntryClick(const std::string& path);

    TRecentFilesManager& manager_;
    vcl::TMenuItem& menu_;
    std::vector<std::unique_ptr<vcl::TMenuItem>> items_;
    // Ends with the menu a rebuild still waiting for the event loop.
    QObject rebuildContext_;
    bool rebuildPending_ = false;
    bool rebuildQueued_ = false;
    int32_t clicksRunning_ = 0;
};

// Opens the file of a recent entry through Open when it exists; otherwise
// the box "Error" / "Cannot find file:" and the path, and the entry stays.
void OpenRecentEntry(const std::string& path, const std::function<void(const std::string&)>& open);

} // namespace ov
