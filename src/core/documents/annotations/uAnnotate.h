#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The rectangle of an annotation: image pixels with row 0 at the bottom,
// corners in any order.
struct TAnnRect
{
    int32_t x1 = 100;
    int32_t y1 = 100;
    int32_t x2 = 200;
    int32_t y2 = 150;

    // (x1 + x2) div 2, (y1 + y2) div 2, truncating toward zero.
    int32_t CenterX() const { return (x1 + x2) / 2; }
    int32_t CenterY() const { return (y1 + y2) / 2; }
    // The distance of (X, Y) from (CenterX, CenterY).
    double DistanceToCenter(double x, double y) const;
    // X -+ W div 2, Y -+ H div 2.
    void InitCentered(int32_t x, int32_t y, int32_t w, int32_t h);
};

// One annotation of an image: a figure or a text laid over it. An annotation
// is stored as one line of text (the form the FITS header's annotation cards
// and ".ann" files carry); this class keeps that line and the selection state
// the image window and the annotation editor share.
class TAnnotation
{
public:
    // The annotation's one-line text form.
    std::string TextForm;
    bool Selected = false;
    // Stamp of the last time the annotation was selected (SetSelected).
    int32_t SelectOrder = 0;

    // Copies the text form and the selection state into Target.
    void AssignTo(TAnnotation& target) const;
    std::unique_ptr<TAnnotation> Clone() const;
    // Takes Line as the annotation's text form; false for an empty line.
    bool FromText(std::string_view line);
    // Selected := Flag; selecting takes the next stamp of the process-wide
    // selection counter (the first stamp is 1).
    void SetSelected(bool flag);
};

// The text form of Annotation.
std::string AnnotationToText(const TAnnotation& annotation);
// The rectangle of a text form: the first four of the nine numbers that end
// it. False for a form that does not end in nine numbers.
bool AnnotationRect(const TAnnotation& annotation, TAnnRect& rect);

// The annotations of one document, drawn first to last (later ones lie on
// top). The list owns its annotations.
class TAnnotationList
{
public:
    // Changed since it was loaded or saved.
    bool Modified = false;
    std::vector<std::unique_ptr<TAnnotation>> Items;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    bool IsEmpty() const { return Items.empty(); }
    // The last annotation, null when the list is empty.
    TAnnotation* Last() const;
    // Appends Annotation and takes it; Modified.
    void Add(std::unique_ptr<TAnnotation> annotation);
    // Frees every annotation; Modified when there were any.
    void Clear();
    // The annotations of the text forms in Lines (empty lines skipped) in
    // place of the list's; Modified is left as it was.
    void LoadFromStrings(const std::vector<std::string>& lines);
    // Appends a circle (kind 1, no text) of radius R about (X, Y): the
    // rectangle X -+ (R + 3), Y -+ R, in Colour ($00RRGGBB) with the line
    // Width; Modified.
    void AddCircleMark(int32_t x, int32_t y, int32_t r, uint32_t colour, int32_t width);
    // Frees every annotation whose centre lies within D of (X, Y); Modified
    // when one was freed.
    void DeleteNear(double x, double y, double d);
};

// The text form of every annotation of List, in order.
std::vector<std::string> AnnotationListToStrings(const TAnnotationList& list);

// Target cleared, then a clone of each annotation of Source appended in order.
void CopyAnnotationList(const TAnnotationList& source, TAnnotationList& target);

// The selected annotation with the highest stamp (the later one on equal
// stamps); null when none is selected.
TAnnotation* LastSelectedAnnotation(const TAnnotationList& list);

} // namespace ov
