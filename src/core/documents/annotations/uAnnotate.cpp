#include "documents/annotations/uAnnotate.h"

#include <array>
#include <charconv>
#include <cmath>

namespace ov {

namespace {

int32_t gSelectStamp = 0;

// The kind of a circle and the text colour of a new annotation.
constexpr int32_t kCircleKind = 1;
constexpr uint32_t kDefaultTextColor = 0xD8D8B8;
// The numbers that end a text form: the rectangle, the two colours, the
// line width, the sections and the transparency.
constexpr size_t kTrailingNumbers = 9;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

double TAnnRect::DistanceToCenter(double x, double y) const
{
    return std::hypot(x - CenterX(), y - CenterY());
}

void TAnnRect::InitCentered(int32_t x, int32_t y, int32_t w, int32_t h)
{
    x1 = x - w / 2;
    x2 = x + w / 2;
    y1 = y - h / 2;
    y2 = y + h / 2;
}

void TAnnotation::AssignTo(TAnnotation& target) const
{
    target.TextForm = TextForm;
    target.Selected = Selected;
    target.SelectOrder = SelectOrder;
}

std::unique_ptr<TAnnotation> TAnnotation::Clone() const
{
    auto copy = std::make_unique<TAnnotation>();
    AssignTo(*copy);
    return copy;
}

bool TAnnotation::FromText(std::string_view line)
{
    TextForm = line;
    return !line.empty();
}

void TAnnotation::SetSelected(bool flag)
{
    Selected = flag;
    if (flag) SelectOrder = ++gSelectStamp;
}

std::string AnnotationToText(const TAnnotation& annotation)
{
    return annotation.TextForm;
}

bool AnnotationRect(const TAnnotation& annotation, TAnnRect& rect)
{
    const std::string& text = annotation.TextForm;
    std::array<int64_t, kTrailingNumbers> numbers{};
    size_t end = text.size();
    for (size_t k = kTrailingNumbers; k-- > 0;) {
        while (end > 0 && IsBlank(text[end - 1]))
            --end;
        size_t start = end;
        while (start > 0 && !IsBlank(text[start - 1]))
            --start;
        if (start == end) return false;
        const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, numbers[k]);
        if (ec != std::errc() || ptr != text.data() + end) return false;
        end = start;
    }
    rect.x1 = static_cast<int32_t>(numbers[0]);
    rect.y1 = static_cast<int32_t>(numbers[1]);
    rect.x2 = static_cast<int32_t>(numbers[2]);
    rect.y2 = static_cast<int32_t>(numbers[3]);
    return true;
}

TAnnotation* TAnnotationList::Last() const
{
    return Items.empty() ? nullptr : Items.back().get();
}

void TAnnotationList::Add(std::unique_ptr<TAnnotation> annotation)
{
    Items.push_back(std::move(annotation));
    Modified = true;
}

void TAnnotationList::Clear()
{
    if (!Items.empty()) Modified = true;
    Items.clear();
}

void TAnnotationList::LoadFromStrings(const std::vector<std::string>& lines)
{
    Items.clear();
    for (const std::string& line : lines) {
        auto annotation = std::make_unique<TAnnotation>();
        if (annotation->FromText(line)) Items.push_back(std::move(annotation));
    }
}

std::vector<std::string> AnnotationListToStrings(const TAnnotationList& list)
{
    std::vector<std::string> lines;
    lines.reserve(list.Items.size());
    for (const auto& item : list.Items)
        lines.push_back(AnnotationToText(*item));
    return lines;
}

void TAnnotationList::AddCircleMark(int32_t x, int32_t y, int32_t r, uint32_t colour, int32_t width)
{
    TAnnRect rect;
    rect.InitCentered(x, y, 2 * r + 7, 2 * r + 1);
    // Without a text the form carries no font part (and no text position).
    auto mark = std::make_unique<TAnnotation>();
    mark->TextForm = "0" + std::to_string(kCircleKind);
    for (const int64_t v :
         {int64_t{rect.x1}, int64_t{rect.y1}, int64_t{rect.x2}, int64_t{rect.y2}, int64_t{kDefaultTextColor},
          int64_t{colour}, int64_t{width}, int64_t{1}, int64_t{0}})
        mark->TextForm += " " + std::to_string(v);
    Add(std::move(mark));
}

void TAnnotationList::DeleteNear(double x, double y, double d)
{
    for (size_t i = Items.size(); i-- > 0;) {
        TAnnRect rect;
        if (AnnotationRect(*Items[i], rect) && rect.DistanceToCenter(x, y) <= d) {
            Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
            Modified = true;
        }
    }
}

void CopyAnnotationList(const TAnnotationList& source, TAnnotationList& target)
{
    target.Clear();
    for (const auto& item : source.Items)
        target.Items.push_back(item->Clone());
}

TAnnotation* LastSelectedAnnotation(const TAnnotationList& list)
{
    TAnnotation* last = nullptr;
    for (const auto& item : list.Items)
        if (item->Selected && (last == nullptr || item->SelectOrder >= last->SelectOrder)) last = item.get();
    return last;
}

} // namespace ov
