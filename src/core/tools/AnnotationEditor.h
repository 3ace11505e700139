#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class TAnnotation;
class TAnnotationList;
class TAstroDocument;

namespace annedit {

// The kinds whose rectangle the editor shows as a base, a length and an
// angle instead of a centre and a size.
bool HasBaseAndAngle(uint8_t kind);

// What the centre and size edits show: centre X, Y and size X, Y, or for an
// arrow or a ruler base X, Y, length (to 0.1) and angle in degrees (to 0.1).
struct TCentreSize
{
    double CX = 0.0;
    double CY = 0.0;
    double SX = 0.0;
    double SY = 0.0;
};
TCentreSize CentreSizeOf(const TAnnotation& annotation);

enum class TCentreSizeEdit
{
    CX,
    CY,
    SX,
    SY
};
// The rectangle from the centre and size edits after Changed changed.
void ApplyCentreSize(TAnnotation& annotation, const TCentreSize& values, TCentreSizeEdit changed);

// The values of the editor's controls.
struct TControls
{
    int32_t Kind = 6;
    std::string Text;
    int32_t X1 = 100;
    int32_t Y1 = 100;
    int32_t X2 = 200;
    int32_t Y2 = 150;
    std::string FontName = "Arial";
    int32_t FontSize = 11;
    int32_t TextPosition = 0;
    int32_t Style = 0;
    uint32_t TextColour = 0xD8D8B8;
    uint32_t FigureColour = 0xD8D8B8;
    int32_t Width = 2;
    int32_t Sections = 1;
    int32_t Transparency = 0;
    std::string LogoFile;
};
// Every attribute of Annotation from the controls (the logo loaded for kind 5).
void ReadControls(TAnnotation& annotation, const annedit::TControls& controls);

// The attribute a control edits; with several annotations selected a change
// sets only the attribute of its control.
enum class TAttribute
{
    Kind,
    FontName,
    FontSize,
    TextPosition,
    Style,
    TextColour,
    FigureColour,
    Width,
    Sections,
    Transparency,
    Other
};
void ApplyAttribute(TAnnotation& annotation, const TControls& controls, TAttribute attribute);

// The font list draws a name in its own face except for names of symbol,
// script-fallback and similar fonts that would show no readable name.
bool FontDrawnInOwnFace(std::u16string_view name);

// The header of an annotation file: every annotation or one.
inline constexpr std::string_view kAllAnnotationsHeader = "Orvetica annotations file";
inline constexpr std::string_view kOneAnnotationHeader = "Orvetica annotation file";
// The lines of an annotation file of List (all) or of One alone.
std::vector<std::string> AnnotationFileLines(const TAnnotationList& list, const TAnnotation* one);
// The file's annotations keep their coordinates (else each is centred in the view).
bool FileKeepsCoordinates(std::string_view header);

} // namespace annedit

// The states of the editor's popup menu items.
struct TAnnotationMenuStates
{
    bool Undelete = false;
    bool CopyOne = false; // "Copy", "Bring to front", "Send to back", "Save"
    bool Paste = false;
    bool WithAnnotations = false; // "Save all", "Delete all", "Copy all to ..", "Select all", the flips
    bool FromAtlas = false;
};

// The editor without its window: the undelete list, the one-annotation
// clipboard and the text new annotations get, and the operations on the
// annotations of the active document that keep them.
class TAnnotationEditor
{
public:
    TAnnotationEditor();
    ~TAnnotationEditor();

    // Text of a new annotation whose text box is empty: the text of the
    // annotation shown last, at first "Text here".
    std::string DefaultText;

    // Appends Annotation (null: a new one from Controls, an empty text
    // taking DefaultText), centred in the view when asked, moved off
    // duplicates and selected alone. Empties the undelete list.
    void AddAnnotation(TAstroDocument& document, std::unique_ptr<TAnnotation> annotation, bool atViewCentre,
                       const annedit::TControls& controls);
    // The selected annotations go to the undelete list, newest last.
    void Delete(TAstroDocument& document);
    // Brings back the annotation deleted last from Document.
    void Undelete(TAstroDocument& document);
    void Copy(const TAnnotation& annotation);
    void Paste(TAstroDocument& document);
    void Step(TAstroDocument& document, bool next);
    // Every selected rectangle (or A's alone below two selected) grows by D,
    // doubled with Shift.
    void GrowShrink(TAstroDocument& document, int32_t d, bool shift);
    void BringToFront(TAstroDocument& document, bool front);
    void SelectAll(TAstroDocument& document);
    void Flip(TAstroDocument& document, bool horizontal);
    void MoveAll(TAstroDocument& document, int32_t dx, int32_t dy);
    // Reads an annotation file into Document; false when it cannot be read
    // or holds no more than its header. Lines that are no annotations are
    // counted in SkippedLines and, when there are any, a warning box says
    // how many.
    bool OpenFile(TAstroDocument* document, const std::string& path);
    int32_t SkippedLines = 0;
    // Writes every annotation (All) or A; false when the file cannot be written.
    bool SaveFile(const TAstroDocument& document, const std::string& path, bool all) const;
    void DocumentClosed(const TAstroDocument* document);

    TAnnotationMenuStates MenuStates(const TAstroDocument* document, bool deleteEnabled,
                                     bool atlasOpen) const;
    const TAnnotationList& UndeleteList() const { return *undelete_; }
    const TAstroDocument* UndeleteDocument() const { return undeleteDocument_; }
    const TAnnotation* Clipboard() const { return clipboard_.get(); }

private:
    std::unique_ptr<TAnnotationList> undelete_;
    const TAstroDocument* undeleteDocument_ = nullptr;
    std::unique_ptr<TAnnotation> clipboard_;
};

// Annotations shown again when hidden, marked modified, display re-rendered.
void ShowChangedAnnotations(TAstroDocument& document);

} // namespace ov
