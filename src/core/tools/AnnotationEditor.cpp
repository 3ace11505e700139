/*
 * Edits the annotations of a document: adding, deleting, restoring, copying, reordering, moving
 * and flipping them, and reading and writing them as text files. The free functions in annedit
 * convert between an annotation and the values of the editing controls and hold no state. The
 * editor itself keeps a clipboard, usable across documents, and a list of deleted copies that
 * belongs to one document at a time. Its methods change the document's list first, then the
 * selection where needed, and refresh the display and the annotation window last, so that these
 * show the final state.
 */
#include "tools/AnnotationEditor.h"

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "documents/annotations/uAnnotate.h"
#include "documents/uAstroDoc.h"
#include "platform/TextFileUTF8.h"
#include "tools/IOVMasterAnnotations.h"
#include "ui/CommandSlot.h"
#include "ui/Translate.h"
#include "vcl/MessageBoxes.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <cmath>
#include <numbers>

namespace ov {

namespace annedit {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// The arrow's length counts its head, the ruler's both end ticks.
int32_t LengthAllowance(uint8_t kind)
{
    return kind == akRuler ? 2 : 1;
}

// Goes through a whole number of tenths: 53.13 becomes 531.3, then 531, then 53.1.
double RoundToTenth(double v)
{
    return RoundClamped(v * 10.0) / 10.0;
}

} // namespace

// These two kinds are described by a base point, a length and an angle; for other kinds the same
// four fields mean centre, width and height. CentreSizeOf and ApplyCentreSize both branch on this
// test and must agree.
bool HasBaseAndAngle(uint8_t kind)
{
    return kind == akArrow || kind == akRuler;
}

// For an arrow or ruler SX is the length less its allowance and SY the angle in degrees, from the
// x axis towards increasing y. An arrow from (0,0) to (3,4) has length 5 and gives SX 4 and SY
// 53.1; a ruler there gives SX 3.
TCentreSize CentreSizeOf(const TAnnotation& annotation)
{
    const TAnnRect& r = annotation.Rect;
    TCentreSize v;
    if (HasBaseAndAngle(annotation.Kind)) {
        v.CX = r.x1;
        v.CY = r.y1;
        const double dx = static_cast<double>(r.x2) - r.x1;
        const double dy = static_cast<double>(r.y2) - r.y1;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Equal end points have no direction, so the angle is set to 0. SX is then negative, -1
        // for an arrow, and ApplyCentreSize adds the allowance back to reach length 0 again.
        const double angle = length == 0.0 ? 0.0 : std::atan2(dy, dx) * kDegreesPerRadian;
        v.SX = RoundToTenth(length - LengthAllowance(annotation.Kind));
        v.SY = RoundToTenth(angle);
        return v;
    }
    v.CX = r.CenterX();
    v.CY = r.CenterY();
    v.SX = static_cast<double>(r.Width());
    v.SY = static_cast<double>(r.Height());
    return v;
}

// The reverse of CentreSizeOf. An arrow or ruler is rebuilt from all four values, whatever was
// changed; the other kinds are changed along one axis only, so rounding cannot disturb the axis
// the user did not touch.
void ApplyCentreSize(TAnnotation& annotation, const TCentreSize& values, TCentreSizeEdit changed)
{
    TAnnRect& r = annotation.Rect;
    const int32_t cx = RoundClamped(values.CX);
    const int32_t cy = RoundClamped(values.CY);
    if (HasBaseAndAngle(annotation.Kind)) {
        const double length = values.SX + LengthAllowance(annotation.Kind);
        const double a = values.SY * kRadiansPerDegree;
        r.x1 = cx;
        r.y1 = cy;
        // The far end is rounded as an offset and then added to the base. SX 4 and SY 53.1 on an
        // arrow at (0,0) give length 5 and offsets of about 3.002 and 3.998, so the end returns to
        // (3,4).
        r.x2 = RoundClamped(length * std::cos(a)) + cx;
        r.y2 = RoundClamped(length * std::sin(a)) + cy;
        return;
    }
    if (changed == TCentreSizeEdit::CX || changed == TCentreSizeEdit::SX) {
        const int32_t sx = RoundClamped(values.SX);
        // Both edges belong to the figure, hence the -1 below. Centre 100 with size 5 gives 98 to
        // 102; size 4 gives 98 to 101, where the halves cannot be equal and the extra pixel lies
        // on the low side.
        r.x1 = cx - sx / 2;
        r.x2 = r.x1 + sx - 1;
    } else {
        const int32_t sy = RoundClamped(values.SY);
        r.y1 = cy - sy / 2;
        r.y2 = r.y1 + sy - 1;
    }
}

// Overwrites the annotation's fields from the controls in one go. The kind is set first because
// the logo test at the end reads it, and the logo file is loaded only for that kind.
void ReadControls(TAnnotation& annotation, const annedit::TControls& controls)
{
    annotation.Kind = static_cast<uint8_t>(controls.Kind);
    annotation.Text = controls.Text;
    annotation.Rect.x1 = controls.X1;
    annotation.Rect.y1 = controls.Y1;
    annotation.Rect.x2 = controls.X2;
    annotation.Rect.y2 = controls.Y2;
    annotation.TextName = controls.FontName;
    annotation.TextSize = controls.FontSize;
    annotation.TextPos = static_cast<uint8_t>(controls.TextPosition);
    annotation.TextStyle = controls.Style;
    annotation.TextColor = controls.TextColour;
    annotation.FigureColor = controls.FigureColour;
    annotation.FigureWidth = controls.Width;
    annotation.Sections = controls.Sections;
    annotation.Transparency = controls.Transparency;
    if (annotation.Kind == akLogo) annotation.LoadLogo(controls.LogoFile);
}

// Copies just the one attribute the user changed, so that the annotation's other attributes keep
// their own values even where the controls show something else.
void ApplyAttribute(TAnnotation& annotation, const TControls& controls, TAttribute attribute)
{
    switch (attribute) {
    case TAttribute::Kind:
        annotation.Kind = static_cast<uint8_t>(controls.Kind);
        break;
    case TAttribute::FontName:
        annotation.TextName = controls.FontName;
        break;
    case TAttribute::FontSize:
        annotation.TextSize = controls.FontSize;
        break;
    case TAttribute::TextPosition:
        annotation.TextPos = static_cast<uint8_t>(controls.TextPosition);
        break;
    case TAttribute::Style:
        annotation.TextStyle = controls.Style;
        break;
    case TAttribute::TextColour:
        annotation.TextColor = controls.TextColour;
        break;
    case TAttribute::FigureColour:
        annotation.FigureColor = controls.FigureColour;
        break;
    case TAttribute::Width:
        annotation.FigureWidth = controls.Width;
        break;
    case TAttribute::Sections:
        annotation.Sections = controls.Sections;
        break;
    case TAttribute::Transparency:
        annotation.Transparency = controls.Transparency;
        break;
    // Changes without a case of their own, such as text or coordinates, leave the annotation as it
    // is.
    case TAttribute::Other:
        break;
    }
}

// Tells whether a font's name can be shown in the font itself, going by the name alone. The empty
// name must be refused first, since front and back need at least one character.
bool FontDrawnInOwnFace(std::u16string_view name)
{
    if (name.empty()) return false;
    if (name.starts_with(u"Lohit") || name.starts_with(u"Noto") || name.starts_with(u"MathJax")) return false;
    if (name.find(u"CJK") != std::u16string_view::npos) return false;
    // The searches start a few characters in, so a match at the very beginning of the name does
    // not count. Starting "ymbol" at 1 accepts either case of the first letter: "Symbol" and
    // "symbol" are both refused.
    if (name.size() > 4 && name.find(u"Fallback", 4) != std::u16string_view::npos) return false;
    if (name.size() > 2 && name.find(u"dings", 2) != std::u16string_view::npos) return false;
    if (name.size() > 1 && name.find(u"ymbol", 1) != std::u16string_view::npos) return false;
    // Only the first and last characters are tested: both must lie in the Latin-1 range, up to
    // 0xFF.
    return name.front() <= 0xFF && name.back() <= 0xFF;
}

// A null annotation means the whole list, so a caller that wants one annotation must make sure it
// has one. The header differs between the two forms, and OpenFile reads it to decide about the
// coordinates.
std::vector<std::string> AnnotationFileLines(const TAnnotationList& list, const TAnnotation* one)
{
    std::vector<std::string> lines;
    if (one != nullptr) {
        lines.emplace_back(kOneAnnotationHeader);
        lines.push_back(AnnotationToText(*one));
        return lines;
    }
    lines.emplace_back(kAllAnnotationsHeader);
    for (const auto& annotation : list.Items)
        lines.push_back(AnnotationToText(*annotation));
    return lines;
}

// Looks for the plural without its beginning, so capital and small spellings both match, while a
// header with only the singular "Annotation" does not. When this is false, OpenFile centres what
// it reads in the view.
bool FileKeepsCoordinates(std::string_view header)
{
    return header.find("notations") != std::string_view::npos;
}

} // namespace annedit

// Turns the annotations on if they are hidden, so that a change is not made out of sight. The
// command slot may be empty, hence the null test.
void ShowChangedAnnotations(TAstroDocument& document)
{
    if (!GlobalOptions.AnnotationsVisible && CommandSlot<IOVMasterAnnotations>() != nullptr)
        CommandSlot<IOVMasterAnnotations>()->SetShown(true);
    document.SetAnnotationsModified(true);
    document.UpdateDisplay();
}

TAnnotationEditor::TAnnotationEditor()
    : DefaultText(Translate("Text here")), undelete_(std::make_unique<TAnnotationList>())
{
}

TAnnotationEditor::~TAnnotationEditor() = default;

namespace {

// Appends Annotation, centred in the view when asked and moved off
// duplicates; the caller selects and shows.
TAnnotation& AppendAnnotation(TAstroDocument& document, std::unique_ptr<TAnnotation> annotation,
                              bool atViewCentre)
{
    if (atViewCentre) {
        const TPoint centre = document.GetViewCenter();
        annotation->Rect.MoveCenterTo(centre.x, centre.y);
    }
    // The reference is taken before the pointer is moved into the list; the object itself stays
    // where it is, so the reference remains good afterwards.
    TAnnotation& added = *annotation;
    TAnnotationList& list = *document.Annotations;
    list.Add(std::move(annotation));
    // Runs after the annotation is in the list, as it is compared there with the others.
    SeparateDuplicate(list, added);
    return added;
}

void ShowAddedAnnotation(TAstroDocument& document, TAnnotation& added)
{
    SelectOnlyAnnotation(*document.Annotations, &added);
    ShowChangedAnnotations(document);
    document.NotifyAnnotationWindow();
}

} // namespace

// Adds the given annotation, or one built from the controls when it is null. Either way the
// deleted copies are dropped, so Undelete has nothing to restore after an addition.
void TAnnotationEditor::AddAnnotation(TAstroDocument& document, std::unique_ptr<TAnnotation> annotation,
                                      bool atViewCentre, const annedit::TControls& controls)
{
    undelete_->Clear();
    if (!annotation) {
        annotation = std::make_unique<TAnnotation>();
        annedit::ReadControls(*annotation, controls);
        if (annotation->Text.empty()) annotation->Text = DefaultText;
    }
    ShowAddedAnnotation(document, AppendAnnotation(document, std::move(annotation), atViewCentre));
}

void TAnnotationEditor::Delete(TAstroDocument& document)
{
    TAnnotationList& list = *document.Annotations;
    if (!GlobalOptions.AnnotationsVisible || LastSelectedAnnotation(list) == nullptr) return;
    // Copies from another document are dropped before this one takes over the list. Repeated
    // deletions in the same document add to it, so they can be undone one after another.
    if (undeleteDocument_ != &document) undelete_->Clear();
    undeleteDocument_ = &document;
    while (TAnnotation* selected = LastSelectedAnnotation(list)) {
        // The copy must be made before the erase below, which destroys the original. Each pass
        // removes one selected annotation, so the loop ends when none is left.
        std::unique_ptr<TAnnotation> copy = selected->Clone();
        copy->Selected = false;
        undelete_->Add(std::move(copy));
        const int32_t index = AnnotationIndexOf(list, selected);
        list.Items.erase(list.Items.begin() + index);
        list.Modified = true;
    }
    SelectOnlyAnnotation(list, list.Last());
    document.UpdateDisplay();
    document.NotifyAnnotationWindow();
}

// Restores one annotation for each call, the last deleted first. It goes to the end of the list,
// not to its former place, and its copy is dropped only after it has been cloned.
void TAnnotationEditor::Undelete(TAstroDocument& document)
{
    if (!GlobalOptions.AnnotationsVisible || undeleteDocument_ != &document || undelete_->IsEmpty()) return;
    TAnnotationList& list = *document.Annotations;
    std::unique_ptr<TAnnotation> copy = undelete_->Last()->Clone();
    copy->Selected = false;
    list.Add(std::move(copy));
    SelectOnlyAnnotation(list, list.Last());
    undelete_->DeleteLast();
    document.UpdateDisplay();
    document.NotifyAnnotationWindow();
}

void TAnnotationEditor::Copy(const TAnnotation& annotation)
{
    clipboard_ = annotation.Clone();
}

void TAnnotationEditor::Paste(TAstroDocument& document)
{
    if (!clipboard_) return;
    // Pastes a clone and keeps the clipboard, so the same annotation can be pasted again, into
    // another document too.
    std::unique_ptr<TAnnotation> copy = clipboard_->Clone();
    TAnnotation& pasted = *copy;
    TAnnotationList& list = *document.Annotations;
    list.Add(std::move(copy));
    SeparateDuplicate(list, pasted);
    SelectOnlyAnnotation(list, &pasted);
    ShowChangedAnnotations(document);
    document.NotifyAnnotationWindow();
}

// Stepping moves only the selection, so the document is not marked as modified, though hidden
// annotations are turned on to make the selected one visible.
void TAnnotationEditor::Step(TAstroDocument& document, bool next)
{
    TAnnotationList& list = *document.Annotations;
    if (list.IsEmpty()) return;
    if (next)
        list.SelectNext();
    else
        list.SelectPrevious();
    if (!GlobalOptions.AnnotationsVisible && CommandSlot<IOVMasterAnnotations>() != nullptr)
        CommandSlot<IOVMasterAnnotations>()->SetShown(true);
    document.UpdateDisplay();
    document.NotifyAnnotationWindow();
}

// Applies d to every selected annotation; shift doubles it, so 3 becomes 6 and -3 becomes -6.
void TAnnotationEditor::GrowShrink(TAstroDocument& document, int32_t d, bool shift)
{
    TAnnotationList& list = *document.Annotations;
    TAnnotation* last = LastSelectedAnnotation(list);
    if (last == nullptr) return;
    if (shift) d *= 2;
    if (SelectedAnnotationCount(list) < 2) {
        last->Rect.Grow(d);
    } else {
        for (const auto& annotation : list.Items)
            if (annotation->Selected) annotation->Rect.Grow(d);
    }
    ShowChangedAnnotations(document);
}

void TAnnotationEditor::BringToFront(TAstroDocument& document, bool front)
{
    TAnnotationList& list = *document.Annotations;
    TAnnotation* last = LastSelectedAnnotation(list);
    if (last == nullptr) return;
    if (front)
        list.BringToFront(last);
    else
        list.SendToBack(last);
    document.UpdateDisplay();
}

void TAnnotationEditor::SelectAll(TAstroDocument& document)
{
    SelectAllAnnotations(*document.Annotations);
    document.UpdateDisplay();
    document.NotifyAnnotationWindow();
}

// Works on the whole list, whatever is selected. The mirror needs the image's width or height, so
// the document must have its image.
void TAnnotationEditor::Flip(TAstroDocument& document, bool horizontal)
{
    TAnnotationList& list = *document.Annotations;
    if (horizontal)
        FlipAnnotationsX(list, document.Image->Width());
    else
        FlipAnnotationsY(list, document.Image->Height());
    list.Modified = true;
    document.UpdateAllViews();
    document.NotifyAnnotationWindow();
}

void TAnnotationEditor::MoveAll(TAstroDocument& document, int32_t dx, int32_t dy)
{
    OffsetAnnotations(*document.Annotations, dx, dy);
    document.SetAnnotationsModified(true);
    document.UpdateDisplay();
}

// Returns false when the file cannot be read or holds no line beyond the header. With a null
// document it stops after that test, so a caller can check a file without loading it.
bool TAnnotationEditor::OpenFile(TAstroDocument* document, const std::string& path)
{
    const std::optional<std::vector<std::string>> lines = platform::LoadStringListUTF8(path);
    if (!lines || lines->size() <= 1) return false;
    if (document == nullptr) return true;
    const bool keep = annedit::FileKeepsCoordinates((*lines)[0]);
    TAnnotation* last = nullptr;
    SkippedLines = 0;
    for (size_t i = 1; i < lines->size(); ++i) {
        auto annotation = std::make_unique<TAnnotation>();
        if (!annotation->FromText((*lines)[i])) {
            // Blank lines are passed over in silence and only others are counted. A header
            // followed by a good, a blank and a malformed line adds one annotation and leaves
            // SkippedLines at 1.
            if (!TrimText((*lines)[i]).empty()) ++SkippedLines;
            continue;
        }
        // Cleared at the first annotation that can be read, so a file without one leaves the
        // deleted copies in place.
        if (last == nullptr) undelete_->Clear();
        last = &AppendAnnotation(*document, std::move(annotation), !keep);
    }
    // The display and the editor follow once, with the last one read selected.
    if (last != nullptr) ShowAddedAnnotation(*document, *last);
    // Lines that are no annotations are not guessed at, and the user learns of them.
    if (SkippedLines > 0)
        vcl::ShowWarningBox(Translate("Warning"),
                            path + ": " + std::to_string(SkippedLines) + " malformed lines skipped");
    return true;
}

bool TAnnotationEditor::SaveFile(const TAstroDocument& document, const std::string& path, bool all) const
{
    const TAnnotation* one = all ? nullptr : LastSelectedAnnotation(*document.Annotations);
    // Without this test a missing selection would reach AnnotationFileLines as null and save the
    // whole list.
    if (!all && one == nullptr) return false;
    return platform::SaveStringListUTF8(path, annedit::AnnotationFileLines(*document.Annotations, one));
}

void TAnnotationEditor::DocumentClosed(const TAstroDocument* document)
{
    // The pointer is only compared, but a later document could get the same address and be offered
    // these copies. With it null Undelete does nothing, and the next Delete clears the list.
    if (document == undeleteDocument_) undeleteDocument_ = nullptr;
}

TAnnotationMenuStates TAnnotationEditor::MenuStates(const TAstroDocument* document, bool deleteEnabled,
                                                    bool atlasOpen) const
{
    TAnnotationMenuStates states;
    const bool has = document != nullptr && document->HasAnnotations();
    // The null test matters: undeleteDocument_ can be null as well, and two nulls would compare
    // equal.
    states.Undelete = document != nullptr && document == undeleteDocument_ && !undelete_->IsEmpty();
    states.CopyOne = deleteEnabled && has;
    states.Paste = clipboard_ != nullptr;
    states.WithAnnotations = has;
    states.FromAtlas = document != nullptr && atlasOpen;
    return states;
}

} // namespace ov
