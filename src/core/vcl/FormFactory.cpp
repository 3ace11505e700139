#include "vcl/FormFactory.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ov::vcl {

namespace {

std::vector<void (*)()>& KeptFormReleases()
{
    static std::vector<void (*)()> releases;
    return releases;
}

} // namespace

namespace detail {

void NoteKeptForm(void (*release)())
{
    std::vector<void (*)()>& releases = KeptFormReleases();
    if (std::find(releases.begin(), releases.end(), release) == releases.end()) releases.push_back(release);
}

} // namespace detail

void ReleaseKeptForms()
{
    // Taken first: a dialog on its way out may make another one, which
    // notes itself for a later call.
    const std::vector<void (*)()> releases = std::move(KeptFormReleases());
    KeptFormReleases().clear();
    for (auto release = releases.rbegin(); release != releases.rend(); ++release)
        (*release)();
}

} // namespace ov::vcl
