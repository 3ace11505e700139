#pragma once

#include "dialogs/TwoImageEngine.h"

#include <array>
#include <functional>

namespace ov {

// The merge dialog without its window: the first document (the one the
// launcher prepared, which changes) combined with a second one, each passed
// through two steps (operator list and value edit) before the operation of
// the list; history item 89 "Merge" with the second file name and nine
// values. Without documents it only collects its parameters (recorded
// operations and scripts).
class TMergeEngine : public TTwoImageEngine
{
public:
    // The four step values are the parameters; their edits have no limits.
    static const std::array<TLiveParameter, 4> kParameters;
    // The window's lists: the four step operators, then the operation.
    static constexpr int32_t kOperationList = 4;
    // The operation codes in list order ("Add image" .. "Average").
    static constexpr int32_t kFirstOperation = 61;
    static constexpr int32_t kOperationCount = 8;
    // The step operators as the lists show them.
    static constexpr std::array<const char*, 4> kOperatorTexts{"+", "-", "x", "/"};

    TMergeEngine(const ILiveDialog* owner, ILiveFilterWindow& window);

    double ShownValue(int32_t index) const override;
    // The spin step of the edit right of operator list Index when it shows
    // Op: 1 for "+" and "-", 0.01 for "x" and "/".
    static double StepIncrement(int32_t op) { return op >= 2 ? 0.01 : 1.0; }
    // A change of list Index (an operator or the operation): Changed, and the
    // Realtime preview while the window is visible.
    void ListChanged(bool visible);

protected:
    bool RunOperation(TAImage& dest, const TAImage& source) override;
    void StoreLastUsed() override;
    void OkWithoutDocument() override;
    uint8_t HistoryCode() const override { return 89; }
    std::vector<double> HistoryValues() const override;
    void Accept() override;

private:
    int32_t Op(int32_t step) const;
    int32_t Operation() const;
};

// The values a recorded merge gives and takes, 1-based: operator 1, value 1,
// operator 2, value 2, .. operator 4, value 4, operation.
using TMergeParameters = std::array<double, 9>;
TMergeParameters GetMergeParameters();
// Operators limited to 1..4 and the operation to 1..8 before rounding, kept
// minus 1 as the last-used values.
void SetMergeParameters(const TMergeParameters& values);

// Shows the merge dialog modally without documents (the GUI installs it).
using TMergeParameterDialog = std::function<void()>;
void SetMergeParameterDialog(TMergeParameterDialog dialog);
// The merge parameters for a recorded operation: false at once while a merge
// dialog is open (or none is installed), else the dialog's OK.
bool AskMergeParameters();

} // namespace ov
