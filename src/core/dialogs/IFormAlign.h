#pragma once

#include "vcl/ModalResult.h"

#include <array>
#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;

// The shared alignment dialog as the image commands reach it (made once
// through vcl::TFormFactory<IFormAlign>): it holds a pair (document to
// move, reference), computes the transform between them and applies it.
class IFormAlign
{
public:
    virtual ~IFormAlign() = default;

    // Forgets the pair it holds.
    virtual void ForgetDocuments() = 0;
    // The batch mode with its caption and the "Create Log file" box.
    virtual void SetBatchMode(bool on, const std::string& caption) = 0;
    virtual vcl::TModalResult ShowModal() = 0;
    virtual bool CreateLogFile() const = 0;
    virtual void SetPair(TAstroDocument* document, TAstroDocument* reference) = 0;
    // The transform of the pair; on failure it reported "Cannot align images
    // with this reference" itself.
    virtual bool AlignDocumentPair() = 0;
    // Moves the image onto the reference from the undo image.
    virtual void ApplyAlignment(TAstroDocument& document) = 0;
    // The method (1..7) and its eight values.
    virtual int32_t Method() const = 0;
    virtual std::array<double, 8> Parameters() const = 0;
    // The shift (and rotation and scale where they matter) for an image of
    // that size.
    virtual std::string ResultText(int32_t width, int32_t height) const = 0;
};

} // namespace ov
