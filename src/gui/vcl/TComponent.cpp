#include "vcl/TComponent.h"

#include "vcl/TForm.h"

namespace ov::vcl {

TComponent::TComponent(TForm* owner) : owner_(owner)
{
    if (owner_) owner_->AddComponent(this);
}

TComponent::~TComponent()
{
    if (owner_) owner_->RemoveComponent(this);
}

TForm* ParentForm(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* form = dynamic_cast<const TForm*>(w)) return const_cast<TForm*>(form);
    return nullptr;
}

} // namespace ov::vcl
