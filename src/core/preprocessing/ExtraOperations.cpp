/*
 * Builds the choice of extra operations and turns picked codes into list rows. One predicate,
 * FilterKindIsPreprocessing, gates both the offer and the adding, so a code that was not on offer
 * adds no row. The value text comes through a callback, which lets the adding loop run without
 * dialogs.
 */
#include "preprocessing/ExtraOperations.h"

#include "base/Sentinels.h"
#include "base/history/HistoryCodes.h"
#include "base/options/TOVOptions.h"
#include "dialogs/TIPFilter.h"
#include "ui/Translate.h"
#include "vcl/Format.h"

namespace ov {

namespace {

constexpr std::string_view kExtraOperationsFile = "OVPreOpera90.ini";

} // namespace

std::vector<TOfferedOperation> OfferedOperations()
{
    std::vector<TOfferedOperation> offered;
    for (int32_t code = 0; code <= TIPFilter::kMaxCode; ++code)
        if (FilterKindIsPreprocessing(code)) offered.push_back({code, Translate(FilterKindName(code))});
    return offered;
}

bool AskExtraOperationParams(int32_t code, std::string& value)
{
    TIPFilter filter;
    filter.AskParams(nullptr, nullptr, nullptr, code);
    // A cancel leaves the caller's value untouched.
    if (filter.Cancelled) return false;
    value = ExtraOperationValueText(filter.GetParam(1));
    return true;
}

std::string ExtraOperationValueText(double firstParam)
{
    return firstParam == kUnsetParam ? std::string(" ") : vcl::FloatToStr(firstParam);
}

int32_t AddExtraOperations(std::vector<TFilterListRow>& rows, const std::vector<int32_t>& codes, bool after,
                           const TAskExtraOperation& ask)
{
    int32_t added = 0;
    for (const int32_t code : codes) {
        // Tested before asking, so nobody is prompted for a row that cannot be kept: with 99 rows
        // and two codes accepted, the first makes 100 and the second is not asked.
        if (static_cast<int32_t>(rows.size()) >= kMaxExtraOperations) break;
        if (!FilterKindIsPreprocessing(code)) continue;
        std::string value;
        // Calling an empty std::function throws, hence the test first. A cancel skips this code
        // alone; the remaining ones are still asked.
        if (!ask || !ask(code, value)) continue;
        TFilterListRow row;
        row.Caption = Translate(FilterKindName(code));
        row.Value = std::move(value);
        row.After = after;
        row.Code = code;
        rows.push_back(std::move(row));
        ++added;
    }
    return added;
}

std::string ExtraOperationsFileName()
{
    return GlobalOptions.ConfigDir() + std::string(kExtraOperationsFile);
}

} // namespace ov
