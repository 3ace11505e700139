#pragma once

#include "vcl/FormFactory.h"

#include <functional>
#include <memory>

namespace ov::test {

// Installs a factory that makes a Fake for interface I for the life of the
// object; Made() is the fake made last (null before the first use).
//
//   TInstalledFakeForm<IFormFlip, TFakeFlip> flip;
//   flip.Setup = [](TFakeFlip& f) { f.Result = vcl::mrCancel; };
template <class I, class Fake> class TInstalledFakeForm
{
public:
    TInstalledFakeForm()
    {
        vcl::TFormFactory<I>::Release();
        vcl::TFormFactory<I>::Install([this] {
            auto fake = std::make_unique<Fake>();
            if (Setup) Setup(*fake);
            made_ = fake.get();
            return fake;
        });
    }
    ~TInstalledFakeForm()
    {
        vcl::TFormFactory<I>::Release();
        vcl::TFormFactory<I>::Install(nullptr);
    }
    TInstalledFakeForm(const TInstalledFakeForm&) = delete;
    TInstalledFakeForm& operator=(const TInstalledFakeForm&) = delete;

    Fake* Made() const { return made_; }
    // Applied to each new fake.
    std::function<void(Fake&)> Setup;

private:
    Fake* made_ = nullptr;
};

} // namespace ov::test
