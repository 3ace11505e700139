#include "vcl/FormRegistry.h"

#include <algorithm>

namespace ov::vcl {

namespace {

// GUI thread only, like the forms themselves.
std::vector<TForm*>& Forms()
{
    static std::vector<TForm*> forms;
    return forms;
}

} // namespace

std::vector<TForm*> LiveForms()
{
    return Forms();
}

namespace detail {

void RegisterForm(TForm* form)
{
    Forms().push_back(form);
}

void UnregisterForm(TForm* form)
{
    std::vector<TForm*>& forms = Forms();
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
}

} // namespace detail

} // namespace ov::vcl
