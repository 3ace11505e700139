#pragma once

#include <utility>

namespace ov {

// A counted reference to a script object (a text buffer or an array). Script
// values live on the GUI thread only, so the count is a plain integer and
// copying a reference costs one increment. For each object type T the
// functions ScriptAddRef(T*) and ScriptRelease(T*) (which frees the object when
// its count drops to 0) are found beside T, so T may still be incomplete where
// a reference to it is declared.
template <class T> class TScriptRef
{
public:
    TScriptRef() = default;
    // Takes a new object or shares an existing one.
    explicit TScriptRef(T* object) : p_(object)
    {
        if (p_) ScriptAddRef(p_);
    }
    TScriptRef(const TScriptRef& other) : p_(other.p_)
    {
        if (p_) ScriptAddRef(p_);
    }
    TScriptRef(TScriptRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~TScriptRef()
    {
        if (p_) ScriptRelease(p_);
    }

    TScriptRef& operator=(const TScriptRef& other)
    {
        // The new object is counted and noted first: releasing the old one may
        // free Other itself (an element of the array this held last).
        T* const taken = other.p_;
        if (taken) ScriptAddRef(taken);
        Replace(taken);
        return *this;
    }
    TScriptRef& operator=(TScriptRef&& other) noexcept
    {
        if (this != &other) Replace(std::exchange(other.p_, nullptr));
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const TScriptRef& other) const { return p_ == other.p_; }

    void reset() { Replace(nullptr); }

private:
    void Replace(T* object)
    {
        T* const old = std::exchange(p_, object);
        if (old) ScriptRelease(old);
    }

    T* p_ = nullptr;
};

} // namespace ov
