#include "vcl/TComponent.h"

#include "vcl/TCustomForm.h"

namespace ov::vcl {

TComponent::TComponent(TCustomForm* owner) : owner_(owner)
{
    if (owner_) owner_->AddComponent(this);
}

TComponent::~TComponent()
{
    if (owner_) owner_->RemoveComponent(this);
}

TCustomForm* ParentForm(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* form = dynamic_cast<const TCustomForm*>(w)) return const_cast<TCustomForm*>(form);
    return nullptr;
}

} // namespace ov::vcl
