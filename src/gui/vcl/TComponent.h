#pragma once

#include "vcl/TObject.h"

#include <cstdint>

class QWidget;

namespace ov::vcl {

class TCustomForm;

// What every component of ours shares: a Tag that handlers read (the
// control-state store records the controls tagged 12345; 999 keeps the
// platform look) and a place in its owner form's list of components.
//
// A component is listed by its owner form from its construction to its
// destruction, in creation order (TForm::Components). Owner is fixed at
// construction; a form outlived by its components forgets them first.
class TComponent : public TObject
{
public:
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    int32_t Tag = 0;

    // The form that lists this component; nullptr when no form does.
    TCustomForm* Owner() const { return owner_; }

protected:
    // Owner may be nullptr: a component of the application, or a part of
    // another component.
    explicit TComponent(TCustomForm* owner);

private:
    friend class TCustomForm;
    TCustomForm* owner_;
};

// The nearest form among Widget and its parents; nullptr when there is none.
// A control made with a parent is owned by ParentForm(parent).
TCustomForm* ParentForm(const QWidget* widget);

} // namespace ov::vcl
