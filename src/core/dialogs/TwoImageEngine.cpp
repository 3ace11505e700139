/*
 * Adds the second image's name and the mask state to the history item of a two-image dialog.
 */
#include "dialogs/TwoImageEngine.h"

#include "base/FileNameHelpers.h"
#include "base/history/THistoryList.h"
#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"

namespace ov {

bool TTwoImageEngine::Masked() const
{
    return Document != nullptr && Document->Image->HasActiveMask() && Window().BoxChecked(kMaskBox);
}

std::string TTwoImageEngine::SecondFileName() const
{
    if (SecondDocument == nullptr) return {};
    return std::string(ExtractFileName(SecondDocument->GetFileName()));
}

// The flag passed in is ignored; Masked() is asked instead.
void TTwoImageEngine::AddHistoryItem(THistoryList& history, bool) const
{
    const std::vector<double> values = HistoryValues();
    // The last argument is the highest value index: three values give 2, none gives -1.
    history.AddFilterTextParams(HistoryCode(), Masked(), SecondFileName(), values,
                                static_cast<int32_t>(values.size()) - 1);
}

} // namespace ov
