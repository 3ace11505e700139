#include "documents/annotations/uAnnotate.h"

namespace ov {

namespace {

int32_t gSelectStamp = 0;

} // namespace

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
