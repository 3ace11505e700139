/*
 * Keeps annotations over an image: their rectangles, logo pictures, selection and stacking order.
 * A list owns its annotations, and the order of its items is also what bring to front and send to
 * back change. Text lines become annotations through LoadFromStrings, are edited by the list
 * methods and the free functions below, and go back out through AnnotationListToStrings. Selection
 * rests on a flag in each annotation plus a stamp from one counter shared by all lists, which
 * tells the latest selected one. Saved rectangles and saved selection flags are a second copy
 * inside each annotation, so they must be saved before they are restored.
 */
#include "documents/annotations/uAnnotate.h"

#include "base/options/TOVOptions.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace ov {

namespace {

// Raised by each SetSelected(true), so the highest SelectOrder marks the latest selection. Copying
// an annotation copies its stamp too, so equal stamps do occur.
int32_t gSelectStamp = 0;

constexpr int32_t kAnnContainsMargin = 4;
constexpr int32_t kAnnHandleMin = 8;
constexpr int32_t kAnnHandleMax = 36;
// A grow step never shrinks a rectangle with a side of this many pixels or
// fewer.
constexpr int64_t kAnnGrowMinSide = 9;
constexpr int32_t kAnnMaxForHitTest = 1000;
// Where SeparateDuplicate moves a copy lying on another annotation.
constexpr int32_t kAnnSeparateDx = 6;
constexpr int32_t kAnnSeparateDy = -6;

// Coordinate sums are made in 64 bits and then held to the ends of the 32-bit range, where plain
// int arithmetic would overflow.
int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void CopySurface(const TImg32& source, TImg32& target)
{
    if (!source.HasPixels()) {
        target.Clear();
        return;
    }
    target.SetSize(source.Width, source.Height);
    target.CopyFrom(source, false);
}

// Half the picture's size (at least 1 pixel a side), averaged in linear light.
void HalveLogo(const TImg32& source, TImg32& target)
{
    // Integer halving takes 5 x 1 to 2 x 1: without the lower bound a side of one pixel would
    // become 0.
    target.SetSize(std::max(1, source.Width / 2), std::max(1, source.Height / 2));
    target.Fill(0);
    source.HalveLinearTo(target);
}

// Name is a bare file name inside the logo folder: no folder part, no "..",
// and no link that leads out of the folder.
bool LogoPathInside(const std::string& dir, const std::string& name, std::string& path)
{
    // Any ".." is refused, even within a name such as "a..b.png".
    if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
        name.find("..") != std::string::npos)
        return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Both paths are resolved through links before they are compared, and the weak form also
    // accepts a file that does not exist yet.
    fs::path folder = fs::weakly_canonical(fs::path(dir), ec);
    if (ec) return false;
    // A folder given with a trailing separator has an empty last part. Dropping it turns "/logos/"
    // into "/logos", which is the form parent_path() below gives; otherwise the comparison would
    // fail.
    if (folder.filename().empty()) folder = folder.parent_path();
    const fs::path full = fs::weakly_canonical(folder / name, ec);
    if (ec || full.parent_path() != folder) return false;
    // The result is built on the folder as given, not as resolved.
    path = (fs::path(dir) / name).string();
    return true;
}

} // namespace

// ---- TAnnRect ----

void TAnnRect::Offset(int32_t dx, int32_t dy)
{
    x1 = ClampToInt32(int64_t{x1} + dx);
    x2 = ClampToInt32(int64_t{x2} + dx);
    y1 = ClampToInt32(int64_t{y1} + dy);
    y2 = ClampToInt32(int64_t{y2} + dy);
}

// Scales about the origin (0, 0), not about the rectangle's centre: corners at 10 and 20 with a
// factor of 2 go to 20 and 40, so place and size both change.
void TAnnRect::ScaleBy(double sx, double sy)
{
    x1 = RoundClamped(x1 * sx);
    x2 = RoundClamped(x2 * sx);
    y1 = RoundClamped(y1 * sy);
    y2 = RoundClamped(y2 * sy);
}

// There is one saved place per rectangle; a second save overwrites the first.
void TAnnRect::SaveRect()
{
    SavedX1 = x1;
    SavedY1 = y1;
    SavedX2 = x2;
    SavedY2 = y2;
}

void TAnnRect::RestoreRect()
{
    x1 = SavedX1;
    y1 = SavedY1;
    x2 = SavedX2;
    y2 = SavedY2;
}

// The four coordinate differences are added up: a shift by one pixel in both directions gives 4
// and still counts as equal, a shift by (1, 2) gives 6 and does not. Corners are compared as
// stored, so the same area with its corners swapped is different.
bool TAnnRect::NearlyEqual(const TAnnRect& other) const
{
    const int64_t sum = std::abs(int64_t{x1} - other.x1) + std::abs(int64_t{y1} - other.y1) +
                        std::abs(int64_t{x2} - other.x2) + std::abs(int64_t{y2} - other.y2);
    return sum < 5;
}

int64_t TAnnRect::Width() const
{
    // Both edge pixels count, so 10 to 20 is 11 wide and equal edges give 1. The result is 64-bit
    // because the full int32 range does not fit in an int32_t.
    return std::abs(int64_t{x2} - x1) + 1;
}

int64_t TAnnRect::Height() const
{
    return std::abs(int64_t{y2} - y1) + 1;
}

// Shifts both corners by the same distance, so the size stays unless a coordinate reaches the
// int32 limit.
void TAnnRect::MoveCenterTo(int32_t x, int32_t y)
{
    Offset(ClampToInt32(int64_t{x} - CenterX()), ClampToInt32(int64_t{y} - CenterY()));
}

// Halving drops the remainder: w = 7 at x = 100 gives 97 to 103, which is 7 pixels, while w = 8
// gives 96 to 104, which is 9.
void TAnnRect::InitCentered(int32_t x, int32_t y, int32_t w, int32_t h)
{
    x1 = ClampToInt32(int64_t{x} - w / 2);
    x2 = ClampToInt32(int64_t{x} + w / 2);
    y1 = ClampToInt32(int64_t{y} - h / 2);
    y2 = ClampToInt32(int64_t{y} + h / 2);
}

void TAnnRect::Grow(int32_t d)
{
    const int64_t w = Width();
    const int64_t h = Height();
    // Only shrinking is stopped, and one short side is enough to stop it.
    if (d < 0 && (w <= kAnnGrowMinSide || h <= kAnnGrowMinSide)) return;
    int64_t step = d;
    // The two doublings add up: d = 2 moves each edge by 2 below 80 pixels, by 4 from 80 and by 8
    // from 160, judged by the longer side.
    if (w >= 80 || h >= 80) step *= 2;
    if (w >= 160 || h >= 160) step *= 2;
    x1 = ClampToInt32(x1 - step);
    x2 = ClampToInt32(x2 + step);
    y1 = ClampToInt32(y1 - step);
    y2 = ClampToInt32(y2 + step);
}

// The corners may be stored in either order, hence the min and max. They become doubles before the
// margin is applied, so a corner at the int32 limit cannot overflow.
bool TAnnRect::ContainsNear(double x, double y) const
{
    return x >= static_cast<double>(std::min(x1, x2)) - kAnnContainsMargin &&
           x <= static_cast<double>(std::max(x1, x2)) + kAnnContainsMargin &&
           y >= static_cast<double>(std::min(y1, y2)) - kAnnContainsMargin &&
           y <= static_cast<double>(std::max(y1, y2)) + kAnnContainsMargin;
}

// Touching the outermost row or column is not enough: with w = 100 a rectangle whose left edge is
// at 98 is visible, one starting at 99 or ending at 0 is not.
bool TAnnRect::VisibleIn(int32_t w, int32_t h) const
{
    return std::max(x1, x2) > 0 && int64_t{std::min(x1, x2)} < int64_t{w} - 1 && std::max(y1, y2) > 0 &&
           int64_t{std::min(y1, y2)} < int64_t{h} - 1;
}

int32_t TAnnRect::HandleSize() const
{
    // A sixth of the shorter side, within the limits: 121 x 61 pixels gives 60 / 6 = 10.
    const int64_t side = std::min((Width() - 1) / 6, (Height() - 1) / 6);
    return static_cast<int32_t>(std::clamp<int64_t>(side, kAnnHandleMin, kAnnHandleMax));
}

double TAnnRect::DistanceToCenter(double x, double y) const
{
    return std::hypot(x - CenterX(), y - CenterY());
}

// Returns 1 to 4 for the corners in the order of the table, (x1, y1), (x2, y2), (x1, y2), (x2,
// y1), and 0 for none.
int32_t TAnnRect::HitCorner(double x, double y) const
{
    const double corners[4][2] = {{static_cast<double>(x1), static_cast<double>(y1)},
                                  {static_cast<double>(x2), static_cast<double>(y2)},
                                  {static_cast<double>(x1), static_cast<double>(y2)},
                                  {static_cast<double>(x2), static_cast<double>(y1)}};
    // The search starts from the distance to the centre, so a corner wins only when it is nearer
    // than that. This leaves the middle of a small rectangle free of handles that would otherwise
    // cover it.
    double best = DistanceToCenter(x, y);
    int32_t winner = 0;
    for (int32_t i = 0; i < 4; ++i) {
        // The larger of the two axis distances makes the handle's area a square around the corner.
        const double d = std::max(std::abs(x - corners[i][0]), std::abs(y - corners[i][1]));
        if (d < best) {
            best = d;
            winner = i + 1;
        }
    }
    return winner != 0 && best <= HandleSize() ? winner : 0;
}

// ---- TAnnotationLogo ----

TAnnotationLogo::TAnnotationLogo() = default;

void TAnnotationLogo::LoadFromFile(const std::string& path)
{
    // A picture already loaded from this path is not read again, even if the file has changed
    // since. A failed load empties FileName, so the same path is tried anew next time.
    if (path == FileName) return;
    namespace fs = std::filesystem;
    // An empty path, or one ending in a separator, takes the logo away.
    if (fs::path(path).filename().empty()) {
        FileName.clear();
        Loaded = false;
        Picture.Clear();
        return;
    }
    std::error_code ec;
    // Half and Quarter are not reset on failure; Loaded is what tells whether the surfaces belong
    // to a picture.
    if (!fs::is_regular_file(path, ec) || !Picture.LoadFromFile(path)) {
        FileName.clear();
        Loaded = false;
        return;
    }
    FileName = path;
    // The order matters, as Quarter is made from Half: 100 x 60 gives 50 x 30 and then 25 x 15.
    HalveLogo(Picture, Half);
    HalveLogo(Half, Quarter);
    Loaded = true;
}

void TAnnotationLogo::AssignTo(TAnnotationLogo& target) const
{
    if (&target == this) return;
    CopySurface(Picture, target.Picture);
    CopySurface(Half, target.Half);
    CopySurface(Quarter, target.Quarter);
    target.FileName = FileName;
    target.Loaded = Loaded;
}

// ---- TAnnotation ----

void TAnnotation::AssignTo(TAnnotation& target) const
{
    // A field added to the class must be added here too, or Clone and the list copies lose it.
    // Selection state and stamp go along, and so do the saved corners if Rect copies them; the
    // logo is copied into the target's own Logo object, which must exist.
    if (&target == this) return;
    target.Kind = Kind;
    target.Rect = Rect;
    target.Text = Text;
    target.TextColor = TextColor;
    target.FigureColor = FigureColor;
    target.FigureWidth = FigureWidth;
    target.Sections = Sections;
    target.Transparency = Transparency;
    target.TextName = TextName;
    target.TextSize = TextSize;
    target.TextStyle = TextStyle;
    target.TextPos = TextPos;
    target.Selected = Selected;
    target.SavedSelected = SavedSelected;
    target.SelectOrder = SelectOrder;
    Logo->AssignTo(*target.Logo);
}

std::unique_ptr<TAnnotation> TAnnotation::Clone() const
{
    auto copy = std::make_unique<TAnnotation>();
    AssignTo(*copy);
    return copy;
}

void TAnnotation::LoadLogo(const std::string& name)
{
    // Kind has to be set before this call, as FromText does.
    if (Kind != akLogo) return;
    std::string path;
    // A refused name becomes the empty path, which clears the logo instead of keeping the previous
    // one.
    if (!LogoPathInside(GlobalOptions.LogoDir(), name, path)) path.clear();
    Logo->LoadFromFile(path);
}

std::string TAnnotation::LogoFileName() const
{
    // The bare name is all LoadLogo accepts, so this is the form that can be written out and read
    // back.
    return std::filesystem::path(Logo->FileName).filename().string();
}

void TAnnotation::SetSelected(bool flag)
{
    // Selecting an already selected annotation renews its stamp; deselecting keeps the old one,
    // which KeepLastSelected relies on.
    Selected = flag;
    if (flag) SelectOrder = ++gSelectStamp;
}

void TAnnotation::SetFontStyle(bool bold, bool italic, bool outline)
{
    // The styles are bits: bold with outline gives 1 + 4 = 5.
    TextStyle = (bold ? 1 : 0) + (italic ? 2 : 0) + (outline ? 4 : 0);
}

void TAnnotation::SetCircle(double x, double y, double r)
{
    // The diameter is rounded and then halved in whole pixels: r = 2.6 gives 5.2, then 5, and
    // corners 2 pixels either side of the centre.
    Rect.InitCentered(RoundClamped(x), RoundClamped(y), RoundClamped(2 * r), RoundClamped(2 * r));
}

// ---- TAnnotationList ----

TAnnotation* TAnnotationList::Last() const
{
    return Items.empty() ? nullptr : Items.back().get();
}

// Steps before it tests, so a walk over the list starts with Cursor at -1 and reads Current()
// after each true result.
bool TAnnotationList::Next()
{
    ++Cursor;
    return Cursor < Count();
}

TAnnotation* TAnnotationList::Current() const
{
    return Cursor >= 0 && Cursor < Count() ? Items[static_cast<size_t>(Cursor)].get() : nullptr;
}

void TAnnotationList::Add(std::unique_ptr<TAnnotation> annotation)
{
    Items.push_back(std::move(annotation));
    Modified = true;
}

// Clearing a list that is already empty does not count as a change.
void TAnnotationList::Clear()
{
    if (!Items.empty()) Modified = true;
    Items.clear();
}

// The index must be valid. The annotation is destroyed, pointers to it become invalid and later
// items move down by one; Cursor is not adjusted.
void TAnnotationList::EraseAt(size_t index)
{
    Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(index));
    Modified = true;
}

void TAnnotationList::AddCircleMark(int32_t x, int32_t y, int32_t r, uint32_t colour, int32_t width)
{
    auto mark = std::make_unique<TAnnotation>();
    mark->Kind = akCircle;
    mark->TextPos = atpNone;
    // With r = 5 the box is asked for as 17 x 11 and reaches 8 pixels to each side but 5 up and
    // down.
    mark->Rect.InitCentered(x, y, 2 * r + 7, 2 * r + 1);
    mark->FigureColor = colour;
    mark->FigureWidth = width;
    Add(std::move(mark));
}

bool TAnnotationList::DeleteFirstSelected()
{
    // Goes by list order, not by the time of selection, and removes one per call; the result lets
    // a caller repeat until nothing is selected.
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i]->Selected) {
            EraseAt(i);
            return true;
        }
    return false;
}

void TAnnotationList::DeleteKind(uint8_t kind)
{
    // Runs from the end, so that an erased item shifts only those already looked at. DeleteNear
    // and DeleteOutside do the same.
    for (size_t i = Items.size(); i-- > 0;)
        if (Items[i]->Kind == kind) EraseAt(i);
}

// Only the centre counts, whatever the rectangle's size, and a distance of exactly d is included.
void TAnnotationList::DeleteNear(double x, double y, double d)
{
    for (size_t i = Items.size(); i-- > 0;)
        if (Items[i]->Rect.DistanceToCenter(x, y) <= d) EraseAt(i);
}

void TAnnotationList::DeleteOutside(int32_t w, int32_t h)
{
    for (size_t i = Items.size(); i-- > 0;)
        if (!Items[i]->Rect.VisibleIn(w, h)) EraseAt(i);
}

void TAnnotationList::DeleteLast()
{
    if (!Items.empty()) EraseAt(Items.size() - 1);
}

void TAnnotationList::BringToFront(const TAnnotation* annotation)
{
    const int32_t i = AnnotationIndexOf(*this, annotation);
    if (i < 0) return;
    // The others keep their order: with A B C D and i = 1 the result is A C D B.
    std::rotate(Items.begin() + i, Items.begin() + i + 1, Items.end());
    Modified = true;
}

void TAnnotationList::SendToBack(const TAnnotation* annotation)
{
    const int32_t i = AnnotationIndexOf(*this, annotation);
    if (i < 0) return;
    // The mirror case: with A B C D and i = 2 the result is C A B D.
    std::rotate(Items.begin(), Items.begin() + i, Items.begin() + i + 1);
    Modified = true;
}

TAnnotation* TAnnotationList::FindSameRect(const TAnnotation& annotation) const
{
    const TAnnRect& r = annotation.Rect;
    for (const auto& item : Items) {
        const TAnnRect& o = item->Rect;
        if (o.x1 == r.x1 && o.y1 == r.y1 && o.x2 == r.x2 && o.y2 == r.y2) return item.get();
    }
    return nullptr;
}

bool TAnnotationList::AnyContains(double x, double y) const
{
    // Long lists are not searched at all, so false does not prove that the point is free.
    if (Count() > kAnnMaxForHitTest) return false;
    return std::any_of(Items.begin(), Items.end(),
                       [&](const auto& item) { return item->Rect.ContainsNear(x, y); });
}

bool TAnnotationList::LoadFromStrings(const std::vector<std::string>& lines)
{
    Items.clear();
    bool allRead = true;
    for (const std::string& line : lines) {
        auto annotation = std::make_unique<TAnnotation>();
        // FromText may have filled part of the annotation before it fails, so a fresh one is made
        // for each line and dropped on failure; the other lines are still read.
        if (annotation->FromText(line))
            Items.push_back(std::move(annotation));
        else
            allRead = false;
    }
    // The list now stands as its source has it, so loading does not count as a change.
    Modified = false;
    return allRead;
}

void TAnnotationList::CropTo(int32_t w, int32_t h, int32_t dx, int32_t dy)
{
    // The shift comes first because DeleteOutside tests against the new frame: a crop starting at
    // (100, 50) needs dx = -100 and dy = -50.
    OffsetAnnotations(*this, dx, dy);
    DeleteOutside(w, h);
}

int32_t TAnnotationList::LastSelectedIndex() const
{
    // With nothing selected the null pointer matches no item and the index is -1.
    return AnnotationIndexOf(*this, LastSelectedAnnotation(*this));
}

void TAnnotationList::SelectOnlyIndex(int32_t index)
{
    SelectOnlyAnnotation(*this, Items[static_cast<size_t>(index)].get());
}

// Goes on from the latest selected item and wraps from the last to the first; with nothing
// selected it starts at the last added one. SelectPrevious runs the other way.
void TAnnotationList::SelectNext()
{
    if (Items.empty()) return;
    const int32_t i = LastSelectedIndex();
    if (i < 0)
        SelectLastAdded();
    else
        SelectOnlyIndex(i + 1 < Count() ? i + 1 : 0);
}

void TAnnotationList::SelectPrevious()
{
    if (Items.empty()) return;
    const int32_t i = LastSelectedIndex();
    if (i < 0)
        SelectLastAdded();
    else
        SelectOnlyIndex(i > 0 ? i - 1 : Count() - 1);
}

void TAnnotationList::SelectLastAdded()
{
    if (!Items.empty()) SelectOnlyIndex(Count() - 1);
}

void TAnnotationList::KeepLastSelected()
{
    if (Items.empty()) return;
    size_t latest = 0;
    // Compares stamps alone, not Selected, so a list that is not empty ends with one selected item
    // even if none was before. Equal stamps go to the later item.
    for (size_t i = 1; i < Items.size(); ++i)
        if (Items[i]->SelectOrder >= Items[latest]->SelectOrder) latest = i;
    for (size_t i = 0; i < Items.size(); ++i)
        Items[i]->Selected = i == latest;
}

// ---- Functions on lists ----

bool IsSaturationMark(const TAnnotation& annotation)
{
    // The colour is the only mark of origin, so any circle in one of these two colours counts.
    return annotation.Kind == akCircle && (annotation.FigureColor == kSaturatedMarkColor ||
                                           annotation.FigureColor == kNearSaturatedMarkColor);
}

std::vector<std::string> AnnotationListToStrings(const TAnnotationList& list)
{
    std::vector<std::string> lines;
    lines.reserve(list.Items.size());
    for (const auto& item : list.Items)
        lines.push_back(AnnotationToText(*item));
    return lines;
}

void CopyAnnotationList(const TAnnotationList& source, TAnnotationList& target)
{
    // Without this test, clearing the target would empty the source as well.
    if (&source == &target) return;
    target.Clear();
    // Bypasses Add, so copying into an empty list leaves Modified as it was; only clearing old
    // items sets it.
    for (const auto& item : source.Items)
        target.Items.push_back(item->Clone());
}

void MergeAnnotationList(const TAnnotationList& source, TAnnotationList& target)
{
    if (&source == &target) return;
    for (const auto& item : source.Items) {
        // The search also sees items added earlier in this loop, so source items with one and the
        // same rectangle end up as one, the last of them winning. A replaced item is deselected,
        // an added one keeps its selection.
        if (TAnnotation* same = target.FindSameRect(*item)) {
            item->AssignTo(*same);
            same->SetSelected(false);
            target.Modified = true;
        } else {
            target.Add(item->Clone());
        }
    }
}

TAnnotation* LastSelectedAnnotation(const TAnnotationList& list)
{
    TAnnotation* last = nullptr;
    // On equal stamps the later item in the list wins.
    for (const auto& item : list.Items)
        if (item->Selected && (last == nullptr || item->SelectOrder >= last->SelectOrder)) last = item.get();
    return last;
}

int32_t SelectedAnnotationCount(const TAnnotationList& list)
{
    return static_cast<int32_t>(
        std::count_if(list.Items.begin(), list.Items.end(), [](const auto& item) { return item->Selected; }));
}

// A null pointer, or one not in the list, deselects all; DeselectAllAnnotations uses that.
void SelectOnlyAnnotation(TAnnotationList& list, const TAnnotation* annotation)
{
    for (const auto& item : list.Items)
        item->SetSelected(item.get() == annotation);
}

void DeselectAllAnnotations(TAnnotationList& list)
{
    SelectOnlyAnnotation(list, nullptr);
}

void SelectAllAnnotations(TAnnotationList& list)
{
    // Stamps rise along the list, so the last item becomes the latest selected one.
    for (const auto& item : list.Items)
        item->SetSelected(true);
}

int32_t AnnotationIndexOf(const TAnnotationList& list, const TAnnotation* annotation)
{
    for (size_t i = 0; i < list.Items.size(); ++i)
        if (list.Items[i].get() == annotation) return static_cast<int32_t>(i);
    return -1;
}

// Among overlapping annotations the nearest centre wins, so a small one inside a large one can
// still be reached; on equal distance the earlier item stays.
TAnnotation* AnnotationAt(const TAnnotationList& list, double x, double y)
{
    TAnnotation* best = nullptr;
    double bestDistance = 0.0;
    for (const auto& item : list.Items) {
        if (!item->Rect.ContainsNear(x, y)) continue;
        const double d = item->Rect.DistanceToCenter(x, y);
        if (best == nullptr || d < bestDistance) {
            best = item.get();
            bestDistance = d;
        }
    }
    return best;
}

// Picks the annotation under a click. Without add the annotations away from the point are
// deselected; with add they keep their state and a click on a selected one can take it out again.
// With restore the saved selection comes back first and the click can only add to it.
void SelectAnnotationAt(TAnnotationList& list, double x, double y, bool add, bool restore)
{
    // A selected annotation's handle counts as this distance from the click.
    constexpr double kHandleDistance = 3.0;
    if (restore) {
        RestoreSelection(list);
        add = true;
    }
    // Counted before the loop changes the flags; the choice at the end also needs this earlier
    // count.
    const int32_t n = SelectedAnnotationCount(list);
    TAnnotation* hit = nullptr;
    bool onSelected = false;
    // Finds out whether the click falls on a member of the present selection. A single selected
    // annotation without add is left out, as the click then simply chooses anew.
    if (n > 1 || (n == 1 && add)) {
        hit = AnnotationAt(list, x, y);
        onSelected = hit != nullptr && hit->Selected;
    }
    TAnnotation* best = nullptr;
    double bestDistance = 0.0;
    for (const auto& item : list.Items) {
        if (item->Rect.ContainsNear(x, y)) {
            double d = item->Rect.DistanceToCenter(x, y);
            // Has to come before the deselection below, since only selected annotations have
            // handles. A corner 40 pixels from its own centre counts as 3 and so beats another
            // annotation whose centre is 10 away.
            if (item->Selected && item->Rect.HitCorner(x, y) != 0) d = kHandleDistance;
            // When the click hits a selected annotation, the selected ones under the point are
            // spared here.
            if (item->Selected && !add && !onSelected) item->SetSelected(false);
            if (best == nullptr || d < bestDistance) {
                best = item.get();
                bestDistance = d;
            }
        } else if (!add) {
            item->SetSelected(false);
        }
    }
    // Deselects in one case only: an adding click, without restore, on a selected annotation that
    // is also the best one.
    if (best != nullptr) best->SetSelected(!(onSelected && hit == best && add && !restore));
    // Saved after the click has taken effect, so a later restore starts from this result.
    if (add || n > 1)
        SaveSelection(list);
    else
        ClearSavedSelection(list);
}

void SeparateDuplicate(TAnnotationList& list, TAnnotation& annotation)
{
    for (const auto& item : list.Items) {
        if (item.get() == &annotation || !item->Rect.NearlyEqual(annotation.Rect)) continue;
        // The loop goes on with the moved rectangle, so a copy landing on a later item moves
        // again. Each move changes the sum of differences by 24, well past what NearlyEqual
        // allows.
        annotation.Rect.Offset(kAnnSeparateDx, kAnnSeparateDy);
        list.Modified = true;
    }
}

void FlipAnnotationsX(TAnnotationList& list, int32_t w)
{
    // Column x becomes w - 1 - x: with w = 100, 10 becomes 89. The corners are not swapped back,
    // so x1 < x2 turns into x1 > x2, and a second flip restores them.
    for (const auto& item : list.Items) {
        item->Rect.x1 = ClampToInt32(int64_t{w} - item->Rect.x1 - 1);
        item->Rect.x2 = ClampToInt32(int64_t{w} - item->Rect.x2 - 1);
    }
}

void FlipAnnotationsY(TAnnotationList& list, int32_t h)
{
    for (const auto& item : list.Items) {
        item->Rect.y1 = ClampToInt32(int64_t{h} - item->Rect.y1 - 1);
        item->Rect.y2 = ClampToInt32(int64_t{h} - item->Rect.y2 - 1);
    }
}

void OffsetAnnotations(TAnnotationList& list, int32_t dx, int32_t dy)
{
    for (const auto& item : list.Items)
        item->Rect.Offset(dx, dy);
}

void ScaleAnnotations(TAnnotationList& list, double sx, double sy)
{
    for (const auto& item : list.Items) {
        item->Rect.ScaleBy(sx, sy);
        // Text has one size, so it takes the mean of both factors: size 10 with 2 and 1 gives 15.
        item->TextSize = RoundClamped(item->TextSize * (sx + sy) / 2);
    }
}

// Leaves Modified alone and reports whether anything was selected to move.
bool MoveSelectedAnnotations(TAnnotationList& list, int32_t dx, int32_t dy)
{
    bool moved = false;
    for (const auto& item : list.Items)
        if (item->Selected) {
            item->Rect.Offset(dx, dy);
            moved = true;
        }
    return moved;
}

void SaveAnnotationRects(TAnnotationList& list)
{
    for (const auto& item : list.Items)
        item->Rect.SaveRect();
}

// The saved corners remain after this, so one save serves repeated restores.
void RestoreAnnotationRects(TAnnotationList& list)
{
    for (const auto& item : list.Items)
        item->Rect.RestoreRect();
}

void SaveSelection(TAnnotationList& list)
{
    for (const auto& item : list.Items)
        item->SavedSelected = item->Selected;
}

// Sets the flags directly without new stamps, so which annotation counts as the latest selected
// still follows the earlier order.
void RestoreSelection(TAnnotationList& list)
{
    for (const auto& item : list.Items)
        item->Selected = item->SavedSelected;
}

void ClearSavedSelection(TAnnotationList& list)
{
    for (const auto& item : list.Items)
        item->SavedSelected = false;
}

} // namespace ov
