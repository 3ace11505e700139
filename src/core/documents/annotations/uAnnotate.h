#pragma once

#include "documents/drawing/TImg32.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The rectangle of an annotation: image pixels with row 0 at the bottom,
// corners in any order, with the copy taken before a mouse drag.
struct TAnnRect
{
    int32_t x1 = 100;
    int32_t y1 = 100;
    int32_t x2 = 200;
    int32_t y2 = 150;
    int32_t SavedX1 = 0;
    int32_t SavedY1 = 0;
    int32_t SavedX2 = 0;
    int32_t SavedY2 = 0;

    void Offset(int32_t dx, int32_t dy);
    // Each coordinate times its factor, rounded (ties to even).
    void ScaleBy(double sx, double sy);
    void SaveRect();
    void RestoreRect();
    // The four coordinates differ by less than 5 in sum.
    bool NearlyEqual(const TAnnRect& other) const;
    // (x1 + x2) div 2, (y1 + y2) div 2, truncating toward zero.
    int32_t CenterX() const { return static_cast<int32_t>((int64_t{x1} + x2) / 2); }
    int32_t CenterY() const { return static_cast<int32_t>((int64_t{y1} + y2) / 2); }
    double CenterXF() const { return (static_cast<double>(x1) + x2) * 0.5; }
    double CenterYF() const { return (static_cast<double>(y1) + y2) * 0.5; }
    // abs(x2 - x1) + 1, abs(y2 - y1) + 1.
    int64_t Width() const;
    int64_t Height() const;
    void MoveCenterTo(int32_t x, int32_t y);
    // X -+ W div 2, Y -+ H div 2.
    void InitCentered(int32_t x, int32_t y, int32_t w, int32_t h);
    // Widens every side by D (shrinks for a negative D, but never a rectangle
    // with a side of 9 pixels or less); D counts twice from a side of 80
    // pixels and four times from 160, so a step looks alike at any size.
    void Grow(int32_t d);
    // The point lies in the rectangle widened by 4 pixels on every side.
    bool ContainsNear(double x, double y) const;
    // Some of the rectangle lies inside an image of W x H pixels.
    bool VisibleIn(int32_t w, int32_t h) const;
    // The side of the grab handles: a sixth of the smaller side, 8..36.
    int32_t HandleSize() const;
    // The distance of (X, Y) from (CenterX, CenterY).
    double DistanceToCenter(double x, double y) const;
    // The corner 1 (x1, y1), 2 (x2, y2), 3 (x1, y2) or 4 (x2, y1) whose
    // handle holds the point, 0 when the centre is nearer or no handle
    // holds it (the earlier candidate wins ties).
    int32_t HitCorner(double x, double y) const;
};

// The picture of a logo annotation with its half and quarter size copies
// (strongly reduced logos are drawn from those rather than sampled
// sparsely).
class TAnnotationLogo
{
public:
    TImg32 Picture{false};
    TImg32 Half{false};
    TImg32 Quarter{false};
    // The full path of the loaded picture; empty when none.
    std::string FileName;
    bool Loaded = false;

    TAnnotationLogo();
    // Loads the picture at Path unless it is the one loaded already; a
    // missing or unreadable file leaves the logo unloaded.
    void LoadFromFile(const std::string& path);
    void AssignTo(TAnnotationLogo& target) const;
};

// The figure kinds of an annotation (stored as numbers in the text form).
enum TAnnotationKind : uint8_t
{
    akEllipse = 0,
    akCircle = 1,
    akArrow = 2,
    akRuler = 3,
    akTextBox = 4,
    akLogo = 5,
    akRectangle = 6,
    akSquare = 7,
    akCorners = 8,
    akCross = 9,
    akCrossV = 10,
    akCrossH = 11,
    akCrossNE = 12,
    akCrossSE = 13,
    akCrossSW = 14,
    akCrossNW = 15,
    akPoint = 16,
    akNone = 17,
};

// Where the text of an annotation goes.
enum TAnnotationTextPos : uint8_t
{
    atpTop = 0,
    atpDown = 1,
    atpLeft = 2,
    atpRight = 3,
    atpCenter = 4,
    atpNone = 5,
};

// The ranges the annotation editor allows; a text form from a file or a
// FITS card is held to them too, so a forged line cannot ask for a giant
// font or a ruler of two billion ticks.
inline constexpr int32_t kAnnTextSizeMin = 6;
inline constexpr int32_t kAnnTextSizeMax = 96;
inline constexpr int32_t kAnnFigureWidthMin = 1;
inline constexpr int32_t kAnnFigureWidthMax = 999;
inline constexpr int32_t kAnnSectionsMin = 1;
inline constexpr int32_t kAnnSectionsMax = 50;
// Coordinates read from a text form stay within this, so the sums and
// differences of a rectangle fit 32 bits.
inline constexpr int32_t kAnnCoordinateLimit = 1000000000;

// One annotation of an image: a figure or a text laid over it.
class TAnnotation
{
public:
    uint8_t Kind = akRectangle;
    TAnnRect Rect;
    // Lines separated by CR; may hold macros.
    std::string Text;
    // $00RRGGBB.
    uint32_t TextColor = 0xD8D8B8;
    uint32_t FigureColor = 0xD8D8B8;
    // The line width; the radius of a point.
    int32_t FigureWidth = 2;
    // The sections of a ruler.
    int32_t Sections = 1;
    // Of the figure in percent; for a text box the opacity of its background.
    int32_t Transparency = 0;
    std::string TextName = "Arial";
    // Points.
    int32_t TextSize = 10;
    // Bit 0 bold, bit 1 italic, bit 2 outline (a one-pixel halo).
    int32_t TextStyle = 0;
    uint8_t TextPos = atpTop;
    bool Selected = false;
    // Selected as it was when a click sequence began.
    bool SavedSelected = false;
    // Stamp of the last time the annotation was selected (SetSelected).
    int32_t SelectOrder = 0;
    std::unique_ptr<TAnnotationLogo> Logo = std::make_unique<TAnnotationLogo>();

    // Copies every field but the font; the logo's pictures are copied too.
    void AssignTo(TAnnotation& target) const;
    std::unique_ptr<TAnnotation> Clone() const;
    // Reads the text form Line into the fields; false on a malformed line,
    // with the fields read before the fault keeping their new values.
    bool FromText(std::string_view line);
    // For a logo: the picture Name from the logo folder. Name is a bare file
    // name; one with a folder, "..", or resolving outside the folder loads
    // nothing. Other kinds: nothing.
    void LoadLogo(const std::string& name);
    // The logo's file name without its folder.
    std::string LogoFileName() const;
    // Selected := Flag; selecting takes the next stamp of the process-wide
    // selection counter (the first stamp is 1).
    void SetSelected(bool flag);
    // TextStyle := 1 * bold + 2 * italic + 4 * outline.
    void SetFontStyle(bool bold, bool italic, bool outline);
    // A circle of radius R about (X, Y).
    void SetCircle(double x, double y, double r);
};

// The one-line text form of Annotation (FITS annotation cards, ".ann"
// files). Example: 06>M 42[Arial#10 0 0] 100 100 200 150 14211256 14211256 2 1 0
std::string AnnotationToText(const TAnnotation& annotation);

// The escaped form of a text as the text form carries it: printable ASCII
// but "%" as it is, other characters below 256 as "%" and two hexadecimal
// digits, the rest as "%u" and four per UTF-16 unit; and back ("?" for bad
// digits).
std::string EscapeAnnotationText(std::string_view text);
std::string UnescapeAnnotationText(std::string_view escaped);

// The annotations of one document, drawn first to last (later ones lie on
// top). The list owns its annotations.
class TAnnotationList
{
public:
    // Changed since it was loaded or saved.
    bool Modified = false;
    std::vector<std::unique_ptr<TAnnotation>> Items;
    // The position of First / Next / Current.
    int32_t Cursor = -1;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    bool IsEmpty() const { return Items.empty(); }
    // The last annotation, null when the list is empty.
    TAnnotation* Last() const;
    // Iteration: First, then while (Next()) use Current().
    void First() { Cursor = -1; }
    bool Next();
    TAnnotation* Current() const;
    // Appends Annotation and takes it; Modified.
    void Add(std::unique_ptr<TAnnotation> annotation);
    // Frees every annotation; Modified when there were any.
    void Clear();
    // Appends a circle (kind 1, no text) of radius R about (X, Y): the
    // rectangle X -+ (R + 3), Y -+ R, in Colour ($00RRGGBB) with the line
    // Width; Modified.
    void AddCircleMark(int32_t x, int32_t y, int32_t r, uint32_t colour, int32_t width);
    // Frees the first selected annotation; true when there was one.
    bool DeleteFirstSelected();
    // Each frees what it names; Modified when one was freed.
    void DeleteKind(uint8_t kind);
    void DeleteNear(double x, double y, double d);
    void DeleteOutside(int32_t w, int32_t h);
    void DeleteLast();
    // Moves Annotation to the end (drawn last) or the start; Modified.
    void BringToFront(const TAnnotation* annotation);
    void SendToBack(const TAnnotation* annotation);
    // The first annotation with the same four coordinates, or null.
    TAnnotation* FindSameRect(const TAnnotation& annotation) const;
    // Some rectangle holds the point (ContainsNear); false above 1000
    // annotations, so the mouse-move cursor test stays cheap on images with
    // many star marks.
    bool AnyContains(double x, double y) const;
    // The annotations of the text forms in Lines in place of the list's.
    // Each line is read on its own and a malformed one is dropped; false when
    // any was. Modified is cleared.
    bool LoadFromStrings(const std::vector<std::string>& lines);
    // Offsets every rectangle by (DX, DY), then frees what lies outside
    // W x H.
    void CropTo(int32_t w, int32_t h, int32_t dx, int32_t dy);
    // The index of LastSelectedAnnotation, -1 when none.
    int32_t LastSelectedIndex() const;
    // Selection stepping: only the next (previous) annotation after the last
    // selected one, wrapping around; without a selection the last added.
    void SelectNext();
    void SelectPrevious();
    void SelectLastAdded();
    // Only the annotation with the highest stamp stays selected.
    void KeepLastSelected();

private:
    void EraseAt(size_t index);
    void SelectOnlyIndex(int32_t index);
};

// The text form of every annotation of List, in order.
std::vector<std::string> AnnotationListToStrings(const TAnnotationList& list);

// Target cleared, then a clone of each annotation of Source appended in order.
void CopyAnnotationList(const TAnnotationList& source, TAnnotationList& target);
// Each annotation of Source is assigned to the target's one with the same
// rectangle (deselected, and the target Modified) or appended as a clone.
void MergeAnnotationList(const TAnnotationList& source, TAnnotationList& target);

// The selected annotation with the highest stamp (the later one on equal
// stamps); null when none is selected.
TAnnotation* LastSelectedAnnotation(const TAnnotationList& list);
int32_t SelectedAnnotationCount(const TAnnotationList& list);
// Selects Annotation and deselects every other one (all for null).
void SelectOnlyAnnotation(TAnnotationList& list, const TAnnotation* annotation);
void DeselectAllAnnotations(TAnnotationList& list);
void SelectAllAnnotations(TAnnotationList& list);
int32_t AnnotationIndexOf(const TAnnotationList& list, const TAnnotation* annotation);

// Among the annotations whose rectangle holds the point (ContainsNear), the
// one whose centre is nearest (the first on equal distances); null when none.
TAnnotation* AnnotationAt(const TAnnotationList& list, double x, double y);
// The image window's click: with Add the selection grows (a second
// add-click on the same annotation deselects it), without it only the hit
// annotation stays selected; Restore first brings back the selection saved
// when the click sequence began. A selected annotation's handles are
// preferred over the centres of the others.
void SelectAnnotationAt(TAnnotationList& list, double x, double y, bool add, bool restore);
// Moves Annotation by (+6, -6) for each other annotation lying nearly on it,
// so a pasted copy can be seen; Modified when it moved.
void SeparateDuplicate(TAnnotationList& list, TAnnotation& annotation);

// Geometry following a change of the image; Modified is left to the caller.
void FlipAnnotationsX(TAnnotationList& list, int32_t w);
void FlipAnnotationsY(TAnnotationList& list, int32_t h);
void OffsetAnnotations(TAnnotationList& list, int32_t dx, int32_t dy);
// Rectangles and text sizes scale together.
void ScaleAnnotations(TAnnotationList& list, double sx, double sy);
// Offsets every selected rectangle; true when one moved.
bool MoveSelectedAnnotations(TAnnotationList& list, int32_t dx, int32_t dy);
// Taken before a drag, restored at each drag step.
void SaveAnnotationRects(TAnnotationList& list);
void RestoreAnnotationRects(TAnnotationList& list);
// SavedSelected := Selected; Selected := SavedSelected; SavedSelected := false.
void SaveSelection(TAnnotationList& list);
void RestoreSelection(TAnnotationList& list);
void ClearSavedSelection(TAnnotationList& list);

} // namespace ov
