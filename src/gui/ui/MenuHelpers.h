#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace ov {

namespace vcl {
class TComponent;
class TMenuItem;
class TPopupMenu;
class TTBCustomItem;
class TTBPopupMenu;
} // namespace vcl

// Routines on menu items of both kinds: the platform's (TMenuItem) and the
// toolbar items (TTBCustomItem and its kinds).

// The caption of a menu or toolbar item; anything else raises EOrvetica
// "CaptionFromMenu".
QString CaptionFromMenu(const vcl::TComponent* object);

// The items tagged 1 to 20 of Menu show line Tag of Text (line breaks coded
// as DecodeLineBreaks reads them) and are visible; those beyond the last
// line are hidden. Other items are left alone.
void SetMenuFromLines(vcl::TTBPopupMenu& menu, const std::string& text);

// Every child of Parent is checked when it is Item, else unchecked.
void CheckOnlyMenuItem(vcl::TMenuItem& parent, const vcl::TMenuItem* item);
void CheckOnlyMenuItem(vcl::TTBCustomItem& parent, const vcl::TTBCustomItem* item);
// Every child of Parent is checked when its Tag is Tag, else unchecked.
void CheckMenuItemByTag(vcl::TMenuItem& parent, int32_t tag);
void CheckMenuItemByTag(vcl::TTBCustomItem& parent, int32_t tag);

// A platform popup menu; a toolbar popup menu.
bool IsPlainPopupMenu(const vcl::TComponent* menu);
bool IsToolbarPopupMenu(const vcl::TComponent* menu);

// The handler of a translation component's OnUnknownComponent: a toolbar
// item (TTBItem, TTBSubmenuItem) gets its caption and hint translated;
// anything else is left alone.
void TranslateToolbarItem(vcl::TComponent* component);

// One row of a popup menu built from a table: its parent item (null: the
// menu itself), the item, its untranslated caption ("-" a separator) and
// what a click does.
struct TMenuRow
{
    vcl::TMenuItem* Parent;
    vcl::TMenuItem* Item;
    const char* Caption;
    std::function<void()> Action;
};
// Adds the rows to Menu in order, captions translated.
void BuildPopupMenu(vcl::TPopupMenu& menu, std::initializer_list<TMenuRow> rows);

} // namespace ov
