#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The rules by which a form's texts are translated when it is created; the
// windows walk their controls and apply them:
// - only when FormsNeedTranslation() (Translate.h);
// - the form's caption, menu captions and every non-empty hint (of controls
//   and menu items) go through Translate;
// - a control's caption or edit text through TranslateControlText;
// - the items of a radio group, else of a list box or combo box (the first
//   of these kinds that fits), through TranslateItems; a list or combo box
//   selects again the index it had selected before, when it had one.

// Whether a control's text is looked up: when it has 2 to 249 UTF-16 code
// units, and its second character is not a digit "0" to "9" (numbers such as
// "12" or "25 px" stay as they are) unless the control is a label.
bool IsControlTextTranslated(std::string_view text, bool isLabel);

// The text a control shows after translation: its translation when the text
// is looked up (IsControlTextTranslated), else the text itself.
std::string TranslateControlText(std::string_view text, bool isLabel);

// Every item replaced by its translation, in place.
void TranslateItems(std::vector<std::string>& items);

} // namespace ov
