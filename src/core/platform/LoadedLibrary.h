#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace ov::platform {

// A shared library loaded by name at run time the first time it is needed,
// from the system's library search path. When it is missing only the feature
// that needs it fails; a failed load is never retried while the program runs,
// and a loaded library stays loaded until the process ends, as callers may
// still hold its functions.
//
// A binding derives from it, holds the entry points as function pointers and
// binds each of them in Bind; every one must be there for the library to
// count as loaded.
//
//   class TZipLibrary : public TLoadedLibrary {
//       bool Bind() override { return BindSymbol("zip_open", zip_open); }
//   };
class TLoadedLibrary
{
public:
    explicit TLoadedLibrary(std::string fileName);
    virtual ~TLoadedLibrary();
    TLoadedLibrary(const TLoadedLibrary&) = delete;
    TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;

    // True when the library is loaded and bound. Only the first call looks
    // for it; later calls give the first answer.
    bool Load();
    // How often the library was looked for: 0 or 1.
    int32_t Attempts() const;
    // Loaded and bound; never looks for the library itself.
    bool Available() const;

protected:
    virtual bool Bind() = 0;
    template <typename F> bool BindSymbol(const char* name, F& entry)
    {
        entry = reinterpret_cast<F>(Symbol(name));
        return entry != nullptr;
    }

private:
    void* Symbol(const char* name) const;

    std::string fileName_;
    mutable std::mutex mutex_;
    void* handle_ = nullptr;
    bool loaded_ = false;
    int32_t attempts_ = 0;
};

// The process-wide binding of a library class T (which names its file in
// T::kLibraryFile). Tests replace it by a fresh binding, not yet loaded, of
// another file; nothing may use the old binding any more.
template <class T> class TLibrarySlot
{
public:
    T& Get()
    {
        std::lock_guard lock(mutex_);
        return *library_;
    }
    void Replace(std::string fileName)
    {
        std::lock_guard lock(mutex_);
        library_ = std::make_unique<T>(std::move(fileName));
    }

private:
    std::mutex mutex_;
    std::unique_ptr<T> library_ = std::make_unique<T>(T::kLibraryFile);
};

} // namespace ov::platform
