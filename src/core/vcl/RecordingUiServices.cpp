#include "vcl/RecordingUiServices.h"

namespace ov::vcl {

int32_t TRecordingUiServices::MessageBox(const std::string& caption, const std::string& text, uint32_t flags)
{
    Boxes.push_back({caption, text, flags});
    if (Answers.empty()) return MessageBoxButtonIds(flags).front();
    const int32_t answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void TRecordingUiServices::SetKeyDown(int32_t virtualKey, bool down)
{
    if (down)
        KeysDown.insert(virtualKey);
    else
        KeysDown.erase(virtualKey);
}

} // namespace ov::vcl
