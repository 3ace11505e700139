#pragma once

#include "ui/FavouritesList.h"

#include <string>

namespace ov {

namespace vcl {
class TPopupMenu;
class TTBPopupMenu;
} // namespace vcl

// The favourite folders of the image browser ("OVBrowserU.ini"), the
// macro-apply window ("FavApplyU.ini") and the preprocessing window
// ("FavPreprocU.ini") in the configuration folder, shown in a popup menu of
// the window (items "fav1" to "fav12", Tag 1 to 12): the list keeps as many
// entries as the menu has items.
//
//   Favourites.Init(GlobalOptions.ConfigDir() + "FavApplyU.ini", &PMFav);
//   Favourites.Load(CurrentFolder);
//   Favourites.UpdateMenu();
//   ...
//   Favourites.Add(folder); Favourites.UpdateMenu();
//   ... when the window goes: Favourites.Save();
class TFavourites : public TFavouritesList
{
public:
    // Binds the file and the menu (the window's, not owned); the list starts
    // empty.
    void Init(const std::string& fileName, vcl::TPopupMenu* menu);
    void Init(const std::string& fileName, vcl::TTBPopupMenu* menu);
    // The first items of the menu show the entries and are visible; the
    // items beyond the entries are hidden.
    void UpdateMenu();

private:
    vcl::TPopupMenu* plainMenu_ = nullptr;
    vcl::TTBPopupMenu* toolbarMenu_ = nullptr;
};

} // namespace ov
