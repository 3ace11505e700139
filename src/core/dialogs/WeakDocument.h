#pragma once

#include "documents/DocumentWatch.h"

#include <optional>

namespace ov {

// The document a kept dialog works on, held weakly: it may close while the
// dialog is up (by a script, a remote command or the program), so every use
// asks again.
class TWeakDocument
{
public:
    void Bind(TAstroDocument* document)
    {
        watch_.reset();
        if (document != nullptr) watch_.emplace(document);
    }
    // The document while it is open, else null.
    TAstroDocument* Get() const { return watch_ && watch_->StillOpen() ? watch_->Document() : nullptr; }
    bool Bound() const { return watch_.has_value(); }
    // True the first time the bound document is found closed; the binding
    // then ends.
    bool Gone()
    {
        if (!watch_ || watch_->StillOpen()) return false;
        watch_.reset();
        return true;
    }

private:
    std::optional<TDocumentWatch> watch_;
};

} // namespace ov
