#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class TPreprocSession;

// What the "Active options" memo shows beyond the set-up: the texts and
// numbers the dialogs of the option pages keep.
struct TPreprocOptionTexts
{
    // The alignment dialog's method caption: the "Auto alignment" button's
    // caption while Auto is chosen.
    std::string AlignMethodCaption;
    // The RGB demosaic dialog's one-line settings.
    std::string DemosaicSettings;
    // The star count of the star-finding dialog.
    int32_t FindStarsCount = 20;
};

// The texts as the program's dialogs hold them now.
TPreprocOptionTexts CurrentPreprocOptionTexts();

// The "Auto alignment" button's caption: the method caption while Auto is
// chosen, else "Auto alignment".
std::string AutoAlignCaption(const TPreprocSession& s, const TPreprocOptionTexts& texts);

// The lines of the "Active options" memo, one per active option, in the
// memo's order.
std::vector<std::string> UpdateActiveOptions(const TPreprocSession& s, const TPreprocOptionTexts& texts);
// The caption of both memos' groups: "Active options", with " n " after it
// when the memo has n lines.
std::string ActiveOptionsCaption(size_t lineCount);
// The kappas of the combines that use Sigma: "4.0  " for the light frames
// alone, then flats, darks and bias when a master uses Sigma ("-" where the
// row does not).
std::string SigmaSummary(const TPreprocSession& s);
// The lines of the "Hints" memo.
std::vector<std::string> UpdateHints(const TPreprocSession& s, bool colourCameraHint);

} // namespace ov
