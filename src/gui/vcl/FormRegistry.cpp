#include "vcl/FormRegistry.h"

#include <algorithm>

namespace ov::vcl {

namespace {

// GUI thread only, like the forms themselves.
std::vector<TCustomForm*>& Forms()
{
    static std::vector<TCustomForm*> forms;
    return forms;
}

} // namespace

std::vector<TCustomForm*> LiveForms()
{
    return Forms();
}

namespace detail {

void RegisterForm(TCustomForm* form)
{
    Forms().push_back(form);
}

void UnregisterForm(TCustomForm* form)
{
    std::vector<TCustomForm*>& forms = Forms();
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
}

} // namespace detail

} // namespace ov::vcl
