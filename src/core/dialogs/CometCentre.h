#pragma once

#include <string>

namespace ov {

class TAstroDocument;

// The centre both comet dialogs work about: detected from the document's
// first selected point or star (to a tenth of a pixel), and the user's own
// centre, shown as a cross in the image window only while it differs from
// the detected one by more than 0.01 pixel.
struct TCometCentre
{
    static constexpr double kTolerance = 0.01;

    double DetectedX = 0.0;
    double DetectedY = 0.0;

    // The first point's or star's position, rounded to tenths.
    void Detect(const TAstroDocument& document);
    bool MovedX(double x) const;
    bool MovedY(double y) const;
    // The document's centre mark: (X, Y) when that is more than 0.01 from
    // the detected centre, else (0, 0).
    void Mark(TAstroDocument& document, double x, double y) const;
    // The dialog closes: the cross goes.
    static void ClearMark(TAstroDocument& document);
    // The Larson-Sekanina labels: " %3.1f" of the detected value while the
    // edit differs, else "Center X,Y" (X) and nothing shown (Y).
    std::string LarSekLabelX(double x) const;
    std::string LarSekLabelY() const;
    // The model's labels: "%.5g" of the detected values.
    std::string ModelLabelX() const;
    std::string ModelLabelY() const;
};

} // namespace ov
