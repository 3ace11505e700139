#pragma once

#include "base/history/THistoryItem.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ov {

class TAImage;
class TAstroDocument;

// A recorded image operation of the filter manager: the operation code,
// its parameters and text, asked from the user and applied to a document.
// The operations themselves are the filter manager's; a manager installs
// the maker of its filters with SetIPFilterFactory.
class TIPFilter
{
public:
    explicit TIPFilter(int32_t code);
    virtual ~TIPFilter() = default;

    int32_t Code;
    std::array<double, THistoryItem::kParamCount> Params;
    std::string Text;
    // The operation leaves no history item.
    bool NoHistory = false;

    // Asks the parameters for the code on Image; false when cancelled.
    virtual bool AskParams(TAImage& image);
    // Applies the operation to the document's image; false when cancelled.
    // Raises for an operation no manager provides.
    virtual bool Apply(TAstroDocument& document);
    // The parameters and the text into Item.
    virtual void ToHistoryItem(THistoryItem& item) const;
};

using TIPFilterFactory = std::function<std::unique_ptr<TIPFilter>(int32_t code)>;
void SetIPFilterFactory(TIPFilterFactory factory);
// The filter for Code from the installed maker, else the plain one.
std::unique_ptr<TIPFilter> CreateIPFilter(int32_t code);

// A two-image operation (codes 61..72, 87..89, 104) of Second on First. The
// image arithmetic (61..68) is done here; a manager that provides the others
// installs its own with SetDualOperation; without it they raise.
void ApplyDualOperation(TAImage& first, const TAImage& second, int32_t code);
void SetDualOperation(std::function<void(TAImage&, const TAImage&, int32_t)> operation);

} // namespace ov
