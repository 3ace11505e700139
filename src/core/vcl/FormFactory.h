#pragma once

#include <functional>
#include <memory>

namespace ov::vcl {

// A modal dialog the core asks through an interface I: made once on first
// use through the factory the GUI installs, kept for the rest of the run.
//
//   TFormFactory<IFormUndo>::Install([] { return std::make_unique<TFormUndo>(); });
//   if (IFormUndo* form = TFormFactory<IFormUndo>::Ensure()) form->ShowModal();
template <class I> class TFormFactory
{
public:
    using TMake = std::function<std::unique_ptr<I>()>;

    // None: no dialog can be made (and Ensure gives null).
    static void Install(TMake make) { Make() = std::move(make); }
    // A factory is installed (or the dialog exists).
    static bool Installed() { return Instance() != nullptr || static_cast<bool>(Make()); }
    // The dialog, made on the first call; null without a factory.
    static I* Ensure()
    {
        if (!Instance() && Make()) Instance() = Make()();
        return Instance().get();
    }
    // Frees the dialog (program end; tests start afresh).
    static void Release() { Instance().reset(); }

private:
    static TMake& Make()
    {
        static TMake make;
        return make;
    }
    static std::unique_ptr<I>& Instance()
    {
        static std::unique_ptr<I> instance;
        return instance;
    }
};

} // namespace ov::vcl
