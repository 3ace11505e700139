#pragma once

#include "base/geometry/TPoly2D.h"
#include "dialogs/AlignSettings.h"
#include "documents/DocumentWatch.h"

#include <memory>
#include <optional>
#include <string>

namespace ov {

class TAImage;
class TAstroDocument;
class TBWImage;
class TStarList;

// The program's one alignment engine: it prepares a reference, measures the
// transform that carries the reference onto another image and resamples that
// image onto the reference. The dialog edits its Settings; the align
// commands, preprocessing, macros and scripts drive it without a window.
//
// The transform maps a reference point (x, y) onto the image:
//   x' = TermA x + TermB y + ShiftX,   y' = -TermB x + TermA y + ShiftY
//
// One pair:
//   engine.PrepareReference(-1, reference, false);
//   if (engine.ComputeAlignment(image)) engine.ApplyAlignment(image, nullptr, 0, 0, false);
//   engine.FreeReference();
// A series on one reference (preprocessing): PrepareReference(-1, first,
// true) once, then ComputeAlignment and ApplyAlignment(frame, nullptr, ox,
// oy, true) per frame.
class TAlignEngine
{
public:
    TAlignEngine();
    ~TAlignEngine();
    TAlignEngine(const TAlignEngine&) = delete;
    TAlignEngine& operator=(const TAlignEngine&) = delete;

    TAlignSettings Settings;

    // Reference data between PrepareReference and FreeReference.
    TBWImage* ModelPlane = nullptr;
    float RefStar1X = 0.0f;
    float RefStar1Y = 0.0f;
    float RefStar2X = 0.0f;
    float RefStar2Y = 0.0f;
    std::unique_ptr<TStarList> RefStars;
    int32_t PreparedMethod = 0;
    bool Prepared = false;
    // The next showing of the dialog keeps the positions (SetParameters).
    bool KeepPositions = false;

    // The found transform.
    float ShiftX = 0.0f;
    float ShiftY = 0.0f;
    float TermB = 0.0f;
    float TermA = 1.0f;
    TPoly2D PolyX;
    TPoly2D PolyY;
    int32_t PolyOrder = 0;
    // The light centroid of the image the planet method measured last.
    float PlanetX = 0.0f;
    float PlanetY = 0.0f;

    // Preprocessing's "Fractional alignment" for the run in progress; unset,
    // the preprocessing option decides.
    std::optional<bool> PreprocFractional;

    // The pair a dialog or command works on; a document that closed counts
    // as none.
    void SetTargetDoc(TAstroDocument* document) { target_ = TDocumentWatch(document); }
    void SetReferenceDoc(TAstroDocument* document) { reference_ = TDocumentWatch(document); }
    TAstroDocument* TargetDoc() const;
    TAstroDocument* ReferenceDoc() const;

    bool UsesDistortionModel() const;
    bool IgnoresLandscape() const;
    bool MethodSolvesRotation() const;

    bool PrepareReference(int32_t method, TAImage& reference, bool copyModel);
    bool ComputeAlignment(TAImage& image);
    // Dest receives Source (null: Dest's own pixels) laid onto the reference
    // by the found transform and moved further by (OX, OY).
    void ApplyAlignment(TAImage& dest, const TAImage* source, float ox, float oy, bool fromPreprocessing);
    bool AlignPair(TAImage& image, TAImage& reference);
    // AlignPair on the documents' images; on failure the warning box,
    // captioned with the target's name.
    bool AlignDocumentPair();
    void FreeReference();
    void ResetTransform();

    bool IsTranslationOnly(const TAImage& image) const;
    void CentreShift(int32_t width, int32_t height, double& dx, double& dy) const;
    std::string GetResultText(int32_t width, int32_t height) const;
    struct TResultValues
    {
        double DX;
        double DY;
        double AngleDeg;
        double Scale;
    };
    TResultValues GetResultValues(int32_t width, int32_t height) const;

    std::string GetMethodCaption() const { return GetAlignMethodCaption(Settings); }
    std::string GetSettingsText() const { return GetAlignSettingsText(Settings); }
    // Clears the target as well.
    bool SetSettingsText(std::string_view text);
    std::array<double, 9> GetParameters() const { return GetAlignParameters(Settings); }
    void SetParameters(const std::array<double, 9>& values);

    // Fills the positions from the pair's selected points or stars, else
    // from a selected rectangle; true when positions were found. Nothing
    // without a reference document.
    bool TakePositionsFromDocuments();
    // The positions a showing of the dialog starts from: kept once after
    // SetParameters; with a target, its points or rectangle within its size;
    // else the last two stars picked on any image.
    void PositionsForShowing();

private:
    std::unique_ptr<TStarList> FindStarsFor(const TAImage& image) const;
    bool MatchStars(TAImage& image);

    std::unique_ptr<TBWImage> ownModel_;
    TDocumentWatch target_{nullptr};
    TDocumentWatch reference_{nullptr};
};

// The process-wide engine; ResetGlobalAlign gives tests a fresh one.
TAlignEngine& GlobalAlign();
void ResetGlobalAlign();

} // namespace ov
