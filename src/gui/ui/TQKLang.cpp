/*
 * Puts the texts of a form, its menus and its controls into the language in use. TranslateOwner
 * checks whether there is anything to do, and TranslateForm walks the form and hands each part to
 * the helpers, which read a text, look it up and write it back in place. The source text is not
 * kept here, so a second run looks up what the first one wrote.
 */
#include "ui/TQKLang.h"

#include "ui/FormTranslation.h"
#include "ui/Translate.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TListBox.h"
#include "vcl/TMenus.h"
#include "vcl/TRadioGroup.h"

#include <vector>

namespace ov {

namespace {

QString TranslateQ(const QString& text)
{
    return QString::fromStdString(Translate(text.toStdString()));
}

// Every item of a radio group, list box or combo box replaced by its
// translation.
template <class TItemsControl> void TranslateItemsOf(TItemsControl& control)
{
    std::vector<std::string> items;
    for (int32_t i = 0; i < control.ItemCount(); ++i)
        items.push_back(control.Item(i).toStdString());
    // The list is translated as a whole and must keep its length, since the loop below reads one
    // entry for each item of the control.
    TranslateItems(items);
    for (int32_t i = 0; i < control.ItemCount(); ++i) {
        const QString translated = QString::fromStdString(items[static_cast<size_t>(i)]);
        if (translated != control.Item(i)) control.SetItem(i, translated);
    }
}

// The same, keeping the selected item selected.
template <class TItemsControl> void TranslateSelectableItems(TItemsControl& control)
{
    const int32_t selected = control.ItemIndex();
    TranslateItemsOf(control);
    // Restored after the items are rewritten; a negative index means nothing was selected and is
    // left alone.
    if (selected >= 0) control.SetItemIndex(selected);
}

void TranslateControl(vcl::TControl& control)
{
    const QString hint = control.Hint();
    if (!hint.isEmpty()) control.SetHint(TranslateQ(hint));

    const QString text = control.Text();
    const bool isLabel = dynamic_cast<vcl::TLabel*>(&control) != nullptr;
    // Labels are flagged because their text is handled by a different rule; an empty result leaves
    // the control's text as it is.
    const QString translated = QString::fromStdString(TranslateControlText(text.toStdString(), isLabel));
    // Only a real change is written: an edit reports every new text.
    if (!translated.isEmpty() && translated != text) control.SetText(translated);

    if (auto* group = dynamic_cast<vcl::TRadioGroup*>(&control)) {
        TranslateItemsOf(*group);
    } else if (auto* list = dynamic_cast<vcl::TListBox*>(&control)) {
        TranslateSelectableItems(*list);
    } else if (auto* combo = dynamic_cast<vcl::TComboBox*>(&control)) {
        TranslateSelectableItems(*combo);
    }
}

void TranslateMenuItems(vcl::TMenu& menu)
{
    // The root item is just the container, so its own caption is passed over and the walk starts
    // at its children.
    vcl::TMenuItem& root = menu.Items();
    for (int32_t i = 0; i < root.Count(); ++i)
        TranslateMenuItem(*root.Items(i));
}

} // namespace

TQKLang::TQKLang(vcl::TCustomForm* owner) : TComponent(owner) {}

bool TQKLang::LoadLanguageFile(const std::string& fileName)
{
    // The ov:: is needed: without it the name would find this method and call itself without end.
    return ov::LoadLanguageFile(fileName);
}

void TQKLang::TranslateOwner()
{
    if (Owner() && FormsNeedTranslation()) TranslateForm(*Owner());
}

void TQKLang::TranslateForm(vcl::TCustomForm& form)
{
    form.SetText(TranslateQ(form.Text()));
    if (form.Menu) TranslateMenuItems(*form.Menu);
    // By index: a handler may add components to the form.
    const std::vector<vcl::TComponent*>& components = form.Components();
    for (size_t i = 0; i < components.size(); ++i) {
        vcl::TComponent* component = components[i];
        if (auto* popup = dynamic_cast<vcl::TPopupMenu*>(component)) TranslateMenuItems(*popup);
        if (auto* control = dynamic_cast<vcl::TControl*>(component)) {
            TranslateControl(*control);
        } else if (OnUnknownComponent) {
            OnUnknownComponent(component);
        }
    }
}

void TranslateMenuItem(vcl::TMenuItem& item)
{
    // Sub-items are reached through the recursion below, so one call on a top item covers its
    // whole branch.
    item.SetCaption(TranslateQ(item.Caption()));
    item.SetHint(TranslateQ(item.Hint()));
    for (int32_t i = 0; i < item.Count(); ++i)
        TranslateMenuItem(*item.Items(i));
}

} // namespace ov
