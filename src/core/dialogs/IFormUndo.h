#pragma once

#include "vcl/ModalResult.h"

#include <cstdint>

namespace ov {

class TAstroDocument;

// The undo-list dialog as the image commands reach it (made once through
// vcl::TFormFactory<IFormUndo>): given a document it lists one line per
// undo level; after OK the chosen level.
class IFormUndo
{
public:
    virtual ~IFormUndo() = default;

    virtual void SetDocument(TAstroDocument* document) = 0;
    virtual vcl::TModalResult ShowModal() = 0;
    // 1..1000.
    virtual int32_t ChosenLevel() const = 0;
};

} // namespace ov
