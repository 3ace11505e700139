/*
 * Ties a list of favourite folders to one popup menu, plain or toolbar style. Binding a menu
 * clears the pointer to the other kind and hands the menu's item count to the list as its limit;
 * UpdateMenu then copies the entries into the items.
 */
#include "ui/Favourites.h"

#include "vcl/TMenus.h"
#include "vcl/ToolbarItems.h"

namespace ov {

void TFavourites::Init(const std::string& fileName, vcl::TPopupMenu* menu)
{
    plainMenu_ = menu;
    toolbarMenu_ = nullptr;
    TFavouritesList::Init(fileName, menu != nullptr ? menu->Items().Count() : 0);
}

void TFavourites::Init(const std::string& fileName, vcl::TTBPopupMenu* menu)
{
    plainMenu_ = nullptr;
    toolbarMenu_ = menu;
    TFavouritesList::Init(fileName, menu != nullptr ? menu->Items().Count() : 0);
}

void TFavourites::UpdateMenu()
{
    const auto entries = static_cast<int32_t>(List.size());
    if (plainMenu_ != nullptr) {
        vcl::TMenuItem& items = plainMenu_->Items();
        // Items are reused, not created: with 12 items and 3 entries, items 0 to 2 get captions
        // and items 3 to 11 are hidden.
        for (int32_t i = 0; i < items.Count(); ++i) {
            if (i < entries) items.Items(i)->SetCaption(QString::fromStdString(List[static_cast<size_t>(i)]));
            items.Items(i)->Action().setVisible(i < entries);
        }
    }
    if (toolbarMenu_ != nullptr) {
        vcl::TTBCustomItem& items = toolbarMenu_->Items();
        for (int32_t i = 0; i < items.Count(); ++i) {
            if (i < entries) items.Items(i)->SetCaption(QString::fromStdString(List[static_cast<size_t>(i)]));
            items.Items(i)->SetVisible(i < entries);
        }
    }
}

} // namespace ov
