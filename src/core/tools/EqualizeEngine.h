#pragma once

#include <cstdint>
#include <functional>

namespace ov {

class TAImage;
class TAstroDocument;

// The behaviour of the visualization range dialog apart from its controls:
// the adaptive spin steps, the previews and what OK and Cancel leave. The
// dialog fills Values from its edits before each call.
//
// In equalize mode the levels chosen for Document go to every other open
// image (TOVMasterImages); in single mode only Image changes and Callback
// redraws the caller's view.
class TEqualizeEngine
{
public:
    enum TMethod : int32_t
    {
        Adu = 1,
        Percentage = 2,
        Sigma = 3
    };

    // What the edits hold.
    struct TValues
    {
        TMethod Method = Adu;
        double Adu1 = 0, Adu2 = 255;
        double Perc1 = 5, Perc2 = 99.5;
        double Sigma1 = -1.5, Sigma2 = 15;
        // "Transfer function" checked, and the exponent edit.
        bool UseExp = false;
        int32_t Exp = 0;
    };

    // The spin steps of the edits for the values they hold.
    struct TIncrements
    {
        double Adu1, Adu2, Perc2, Sigma2;
    };

    // d = 10^round(log10(clamp(|Adu2 - Adu1|, 0.01, 10000) * 4)) / 2: black
    // steps by d / 200 (d / 100 below 0), white by d / 100; the high
    // percentile by 0.1 up to 99.5, else 0.05; the high sigma by 1, 0.5 up
    // to 10, 0.1 up to 2.
    static TIncrements Increments(const TValues& values);
    // The exponent edit's start: minus a power or arc type, else 0.
    static int32_t StartExp(int32_t type) { return type < 999 ? -type : 0; }

    // Binds the dialog to its image: the type at opening is kept, and the
    // values count as changed in equalize mode (OK then previews even
    // without an edit), unchanged in single mode.
    void Start(TAstroDocument* document, bool equalize, TAImage& image, std::function<void()> callback);

    // The type a preview sets: -Exp when "Transfer function" is checked,
    // else the type at opening.
    int32_t PreviewType(const TValues& values) const { return values.UseExp ? -values.Exp : openingType_; }
    // The levels by the chosen method; the first preview keeps the display
    // states for Cancel.
    void Preview(const TValues& values);
    // OK: a preview when the values changed since the last one.
    void Ok(const TValues& values);
    // Cancel: after a preview the kept display states come back.
    void Cancel();

    bool Changed = false;
    bool Previewed() const { return previewed_; }
    bool Equalize() const { return equalize_; }
    int32_t OpeningType() const { return openingType_; }

private:
    TAstroDocument* document_ = nullptr;
    TAImage* image_ = nullptr;
    std::function<void()> callback_;
    bool equalize_ = false;
    bool previewed_ = false;
    int32_t openingType_ = 0;
};

} // namespace ov
