#pragma once

#include <functional>
#include <memory>

namespace ov::vcl {

// Frees every dialog the factories made and still keep. They are widgets:
// they go with the program, before the application whose timers their
// parts use on the way out.
void ReleaseKeptForms();

namespace detail {
// Release, noted once, for ReleaseKeptForms.
void NoteKeptForm(void (*release)());
} // namespace detail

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
        if (!Instance() && Make()) {
            Instance() = Make()();
            detail::NoteKeptForm(&Release);
        }
        return Instance().get();
    }
    // Frees the dialog (tests start afresh; ReleaseKeptForms at the
    // program's end).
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
