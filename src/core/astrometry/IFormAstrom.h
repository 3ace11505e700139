#pragma once

namespace ov {

class TAstroDocument;

// The astrometry window as the batch star saving reaches it: one instance,
// made on first use (vcl::TFormFactory<IFormAstrom>) and kept.
class IFormAstrom
{
public:
    virtual ~IFormAstrom() = default;
    // Loads the document's stars and calibration, shows the star counts and
    // fits the astrometric solution to the reference stars; the document's
    // image then carries it.
    virtual void SetDocument(TAstroDocument* document) = 0;
};

} // namespace ov
