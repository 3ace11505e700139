#pragma once

#include <vector>

namespace ov::vcl {

class TCustomForm;

// The live forms of the process, in creation order: a form is listed from the
// start of its construction to the end of its destruction (FormDestroy still
// finds it). This replaces walks of the screen's form list.

// A copy of the list, so a walk may create or free forms.
std::vector<TCustomForm*> LiveForms();

// The first live form that is a T (or derived from T); nullptr when none.
template <class T> T* FindForm()
{
    for (TCustomForm* form : LiveForms())
        if (auto* found = dynamic_cast<T*>(form)) return found;
    return nullptr;
}

// Every live form that is a T, in creation order.
template <class T> std::vector<T*> FormsOf()
{
    std::vector<T*> found;
    for (TCustomForm* form : LiveForms())
        if (auto* f = dynamic_cast<T*>(form)) found.push_back(f);
    return found;
}

namespace detail {

void RegisterForm(TCustomForm* form);
void UnregisterForm(TCustomForm* form);

} // namespace detail

} // namespace ov::vcl
