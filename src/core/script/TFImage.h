#pragma once

#include <cstdint>
#include <string>

namespace ov {

class TAstroDocument;

// The seam between the image functions of scripts and the command layer,
// the documents and the image model: class methods without state that take
// a document and plain values and return plain values. The script routines
// decode their arguments and call these; nothing here keeps a document.
class TFImage
{
public:
    // --- Documents ---
    // Opens File (frame, plane of a FITS cube) as a new document; a missing
    // file shows the "Open" box and gives false.
    static bool Open(const std::string& file, int32_t frame, int32_t plane);
    // Whether File can be created: a temporary file made beside it and
    // removed again, so an existing file is never touched (an existing file
    // must also be writable).
    static bool TestFileCreate(const std::string& file);
    // "Cannot save image. Check path and filename" unless TestFileCreate;
    // then the FITS save with Choice (2 uncompressed, 1 compressed, any other
    // the file options' setting); its success.
    static bool Save(TAstroDocument& document, const std::string& file, int32_t choice);
    static bool SaveView(TAstroDocument& document, const std::string& file, bool view16);
    // Closes Document without the save question.
    static void Close(TAstroDocument& document);
    // The newest document (other than the active one with ExceptActive)
    // closed without asking; false when there is none.
    static bool CloseNewest(bool exceptActive);
    // Every image window closed without asking; always true.
    static bool CloseAllForShutdown();

    // --- Processing ---
    static void Flip(TAstroDocument& document, bool horizontal);
    // The formula over the image; true when the formula reported no error.
    static bool Formula(TAstroDocument& document, const std::string& formula, const std::string* other);
    static void Mix(TAstroDocument& document, const std::string& other, double a, double b);
    // The reference a name (empty: the front-most other image when two or
    // more are open) stands for; raises "Cannot find the other image: ".
    static TAstroDocument& AlignReference(TAstroDocument& document, const std::string& name);
    static bool Align(TAstroDocument& document, const std::string& name);
    static bool Coregister(TAstroDocument& document, const std::string& name, int32_t stars, bool flag);

    // --- Measures and astrometry ---
    static bool PlateSolve(TAstroDocument& document, double raHours, double dec, int32_t stars, double search,
                           double field);
    // Method 0..3, or -1 for the autofocus options' method.
    static double Focus(TAstroDocument& document, int32_t method);
    static void DrawCollimation(TAstroDocument& document, double e, double angle);
    // The automatic reference-star match on the atlas, then the astrometry
    // result window; nothing while the atlas' match window is not there.
    static void FindSaveStars(TAstroDocument& document);

    // --- Stars and points ---
    static bool AddStar(TAstroDocument& document, double raHours, double dec);
    // The first point, else the first star, else the rectangle's centre,
    // else -1, -1.
    static void GetPoint(const TAstroDocument& document, int32_t& x, int32_t& y);
};

} // namespace ov
