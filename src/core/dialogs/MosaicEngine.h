#pragma once

#include "base/image/TBWImage.h"
#include "vcl/TRect.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TAstroDocument;

// What the mosaic engine asks of its window.
class IMosaicWindow
{
public:
    // Closes the window, which comes back through FormClose before this
    // returns.
    virtual void CloseWindow() = 0;

protected:
    ~IMosaicWindow() = default;
};

// The mosaic dialog without its window. It fills a new result document with
// a base image A and an overlay B blended over it through feather ramps,
// B's values adjusted in contrast about its median and in brightness in
// units of its spread. Unlike the other live dialogs it works on a new
// document instead of an undo level: OK keeps the result with a history
// event, Cancel closes the result document without a question, and closing
// the window any other way leaves the result as last previewed.
//
// The window writes its controls into the parameter fields before it calls
// a handler:
//
//   engine.FormCreate();                 // fields from the last-used values
//   engine.CoordsMode = solved;
//   engine.SetDocuments(result, d1, d2);
//   engine.Brightness = EdAdd; engine.Changed = true; if (Realtime) engine.Preview();
//   engine.ButOKClick();
class TMosaicEngine
{
public:
    explicit TMosaicEngine(IMosaicWindow& window) : window_(window) {}
    TMosaicEngine(const TMosaicEngine&) = delete;
    TMosaicEngine& operator=(const TMosaicEngine&) = delete;

    // --- Documents, not owned ---
    TAstroDocument* ResultDocument = nullptr;
    TAstroDocument* BaseDocument = nullptr;
    TAstroDocument* OverlayDocument = nullptr;
    bool CoordsMode = false;
    // Positions of A and B in the result (all >= 0), and B's nudge.
    TPoint OffsetA{0, 0};
    TPoint OffsetB{0, 0};
    TPoint Nudge{0, 0};
    // B's main plane: p75 - p25 + 1 and p50, taken at the first preview.
    double Spread = -1.0;
    double Median = 0.0;
    bool Previewed = false;
    bool Changed = true;
    bool Realtime = false;

    // --- Parameters as the controls hold them ---
    int32_t BorderX = 10;
    int32_t BorderY = 10;
    bool FadeBorder = true;
    // EdAdd and EdMul.
    double Brightness = 0.0;
    double Contrast = 0.0;

    // The last-used values into the parameters.
    void FormCreate();
    // Orders the sources (the larger, or of two equal ones the one whose
    // reference point lies higher or further right, is the base), names the
    // result "Mosaic" and places both by their reference points.
    void SetDocuments(TAstroDocument* result, TAstroDocument* first, TAstroDocument* second);
    // B's contrast factor and offset from the edits and its statistics.
    double ContrastFactor() const { return Contrast / 150.0 + 1.0; }
    double BrightnessOffset() const;
    // Nudge buttons: B moves by (Dx, Dy) and the result follows at once.
    void NudgeBy(int32_t dx, int32_t dy);
    std::string NudgeXText() const;
    std::string NudgeYText() const;
    // Fills the result.
    void ButPreviewClick();
    // A parameter changed: Changed, and the preview while Realtime is down.
    void ParameterChanged();
    // Realtime toggled: a pending change is previewed when it goes down.
    void ButRealtimeClick();
    void ButOKClick();
    // The result document is marked unmodified and closed; its closing
    // closes the dialog.
    void ButCancelClick();
    // A document closes: the dialog closes when it is any of its three.
    void DocumentClosed(TAstroDocument* document);
    bool Closed() const { return closed_; }
    // The close path (the window frees the engine afterwards).
    void FormClose() { closed_ = true; }

    const TBWImage* RampX() const { return rampX_.get(); }
    const TBWImage* RampY() const { return rampY_.get(); }

private:
    IMosaicWindow& window_;
    std::unique_ptr<TBWImage> rampX_;
    std::unique_ptr<TBWImage> rampY_;
    bool closed_ = false;
};

} // namespace ov
