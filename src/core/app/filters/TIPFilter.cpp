#include "app/filters/TIPFilter.h"

#include "base/EOrvetica.h"
#include "base/Sentinels.h"
#include "base/image/PasteAndMerge.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"

#include <utility>

namespace ov {

namespace {

TIPFilterFactory& Factory()
{
    static TIPFilterFactory factory;
    return factory;
}

std::function<void(TAImage&, const TAImage&, int32_t)>& DualOperation()
{
    static std::function<void(TAImage&, const TAImage&, int32_t)> operation;
    return operation;
}

} // namespace

TIPFilter::TIPFilter(int32_t code) : Code(code)
{
    Params.fill(kUnsetParam);
}

bool TIPFilter::AskParams(TAImage&)
{
    return true;
}

bool TIPFilter::Apply(TAstroDocument&)
{
    throw EOrvetica("Operation not available: " + std::to_string(Code));
}

void TIPFilter::ToHistoryItem(THistoryItem& item) const
{
    item.Params = Params;
    if (!Text.empty()) item.Text = Text;
}

void SetIPFilterFactory(TIPFilterFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<TIPFilter> CreateIPFilter(int32_t code)
{
    if (Factory())
        if (std::unique_ptr<TIPFilter> filter = Factory()(code)) return filter;
    return std::make_unique<TIPFilter>(code);
}

void ApplyDualOperation(TAImage& first, const TAImage& second, int32_t code)
{
    if (DualOperation()) {
        DualOperation()(first, second, code);
        return;
    }
    if (code < kMergeAdd || code > kMergeAverage || !first.SameSize(second, false))
        throw EOrvetica("Operation not available: " + std::to_string(code));
    const std::unique_ptr<TAImage> before = first.CreateLike(true, true);
    first.MergeFilter(*before, second, code, kStepAdd, kStepAdd, kStepAdd, kStepAdd, 0.0, 0.0, 0.0, 0.0,
                      false);
}

void SetDualOperation(std::function<void(TAImage&, const TAImage&, int32_t)> operation)
{
    DualOperation() = std::move(operation);
}

} // namespace ov
