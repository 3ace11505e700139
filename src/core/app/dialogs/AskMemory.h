#pragma once

#include <optional>
#include <string>
#include <utility>

namespace ov {

// What a prompt remembers of its last two accepted answers, each under the
// caption it was asked with, so two commands that take turns with one prompt
// each find their own last value. Only an OK stores; the memory lives until
// the program ends.
//
//   memory.Store("Rotate", 90.0);
//   memory.Store("Resize", 50.0);
//   memory.Recall("Rotate");   // 90: still the entry before the last
//   memory.Store("Crop", 10.0);   // pushes "Rotate" out
template <class T> class TAskMemory
{
public:
    // The value remembered under Caption: the last entry's when it has that
    // caption, else the one before's; null when neither has.
    const T* Recall(const std::string& caption) const
    {
        if (last_ && last_->first == caption) return &last_->second;
        if (beforeLast_ && beforeLast_->first == caption) return &beforeLast_->second;
        return nullptr;
    }

    // A new caption moves the last entry back; the same caption replaces it.
    void Store(const std::string& caption, const T& value)
    {
        if (last_ && last_->first != caption) beforeLast_ = std::move(last_);
        last_.emplace(caption, value);
    }

    void Clear()
    {
        last_.reset();
        beforeLast_.reset();
    }

private:
    std::optional<std::pair<std::string, T>> last_;
    std::optional<std::pair<std::string, T>> beforeLast_;
};

} // namespace ov
