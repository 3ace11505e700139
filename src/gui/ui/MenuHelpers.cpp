#include "ui/MenuHelpers.h"

#include "base/LineCodings.h"
#include "platform/TextFileUTF8.h"
#include "ui/Translate.h"
#include "ui/TranslatedText.h"
#include "vcl/EOrvetica.h"
#include "vcl/TMenus.h"
#include "vcl/ToolbarItems.h"

#include <vector>

namespace ov {

namespace {

// Menu lines reach as far as these tags.
constexpr int32_t kMaxLineTag = 20;

void SetChecked(vcl::TMenuItem& item, bool checked)
{
    if (checked) item.Action().setCheckable(true);
    item.Action().setChecked(checked);
}

QString TranslatedText(const QString& text)
{
    return QString::fromStdString(Translate(text.toStdString()));
}

} // namespace

QString CaptionFromMenu(const vcl::TComponent* object)
{
    if (const auto* item = dynamic_cast<const vcl::TMenuItem*>(object)) return item->Caption();
    if (const auto* item = dynamic_cast<const vcl::TTBCustomItem*>(object)) return item->Caption();
    throw EOrvetica("CaptionFromMenu");
}

void SetMenuFromLines(vcl::TTBPopupMenu& menu, const std::string& text)
{
    const std::vector<std::string> lines = platform::SplitLines(DecodeLineBreaks(text));
    vcl::TTBCustomItem& items = menu.Items();
    for (int32_t i = 0; i < items.Count(); ++i) {
        vcl::TTBCustomItem* item = items.Items(i);
        if (item->Tag < 1 || item->Tag > kMaxLineTag) continue;
        const bool shown = item->Tag <= static_cast<int32_t>(lines.size());
        if (shown) item->SetCaption(QString::fromStdString(lines[static_cast<size_t>(item->Tag - 1)]));
        item->SetVisible(shown);
    }
}

void CheckOnlyMenuItem(vcl::TMenuItem& parent, const vcl::TMenuItem* item)
{
    for (int32_t i = 0; i < parent.Count(); ++i)
        SetChecked(*parent.Items(i), parent.Items(i) == item);
}

void CheckOnlyMenuItem(vcl::TTBCustomItem& parent, const vcl::TTBCustomItem* item)
{
    for (int32_t i = 0; i < parent.Count(); ++i)
        parent.Items(i)->SetChecked(parent.Items(i) == item);
}

void CheckMenuItemByTag(vcl::TMenuItem& parent, int32_t tag)
{
    for (int32_t i = 0; i < parent.Count(); ++i)
        SetChecked(*parent.Items(i), parent.Items(i)->Tag == tag);
}

void CheckMenuItemByTag(vcl::TTBCustomItem& parent, int32_t tag)
{
    for (int32_t i = 0; i < parent.Count(); ++i)
        parent.Items(i)->SetChecked(parent.Items(i)->Tag == tag);
}

bool IsPlainPopupMenu(const vcl::TComponent* menu)
{
    return dynamic_cast<const vcl::TPopupMenu*>(menu) != nullptr;
}

bool IsToolbarPopupMenu(const vcl::TComponent* menu)
{
    return dynamic_cast<const vcl::TTBPopupMenu*>(menu) != nullptr;
}

void TranslateToolbarItem(vcl::TComponent* component)
{
    auto* item = dynamic_cast<vcl::TTBCustomItem*>(component);
    if (item == nullptr ||
        (dynamic_cast<vcl::TTBItem*>(item) == nullptr && dynamic_cast<vcl::TTBSubmenuItem*>(item) == nullptr))
        return;
    item->SetCaption(TranslatedText(item->Caption()));
    item->SetHint(TranslatedText(item->Hint()));
}

void BuildPopupMenu(vcl::TPopupMenu& menu, std::initializer_list<TMenuRow> rows)
{
    for (const TMenuRow& m : rows) {
        m.Item->SetCaption(std::string_view(m.Caption) == "-" ? QStringLiteral("-")
                                                              : TranslatedText(std::string_view(m.Caption)));
        if (m.Action) m.Item->OnClick = [action = m.Action](vcl::TComponent*) { action(); };
        if (m.Parent != nullptr)
            m.Parent->Add(m.Item);
        else
            menu.Items().Add(m.Item);
    }
}

} // namespace ov
