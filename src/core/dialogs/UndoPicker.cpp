/*
 * Lists one text line per undo level for a picker and turns the chosen line back into the number
 * of levels to undo.
 */
#include "dialogs/UndoPicker.h"

#include "base/history/THistoryList.h"
#include "documents/uAstroDoc.h"

#include <algorithm>

namespace ov {

std::vector<std::string> UndoPickerLines(TAstroDocument& document,
                                         const std::function<std::string(const std::string&)>& translate)
{
    std::vector<std::string> lines;
    const int32_t count = document.UndoLevelCount();
    lines.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        THistoryList* history = document.GetHistoryOfLevel(i);
        THistoryItem* last =
            history != nullptr && history->Count() > 0 ? history->GetItem(history->Count() - 1) : nullptr;
        if (last == nullptr) {
            lines.emplace_back(kUnknownUndoLine);
            continue;
        }
        // The text stays in the entry, so a later call with another translate function still gets
        // the first wording.
        if (last->DisplayText.empty()) last->DisplayText = last->ToText(i, translate);
        lines.push_back(last->DisplayText);
    }
    return lines;
}

int32_t UndoPickerLevel(int32_t index)
{
    // Clamping before the addition keeps it from overflowing: -1 gives 1, 5 gives 6 and 5000 gives
    // 1000.
    return std::clamp(index, 0, 999) + 1;
}

} // namespace ov
