/*
 * Plays the user's part: a box or dialog call is logged first, then answered from a queue that was
 * filled beforehand. The dialogs and input boxes draw on their queues through TakeAnswer, which
 * uses up one entry whether it confirms or cancels, while message boxes take from Answers
 * directly. Setting a picture or clearing the clipboard changes text, picture and marker together.
 */
#include "vcl/RecordingUiServices.h"

namespace ov::vcl {

int32_t TRecordingUiServices::MessageBox(const std::string& caption, const std::string& text, uint32_t flags)
{
    Boxes.push_back({caption, text, flags});
    // With no answer left the flags decide: an MB_OKCANCEL box yields the id of OK.
    if (Answers.empty()) return MessageBoxButtonIds(flags).front();
    const int32_t answer = Answers.front();
    Answers.pop_front();
    return answer;
}

namespace {

// Takes the front answer of Answers and, unless it is std::nullopt (Cancel)
// or refused by Apply, applies it; false when there is no answer left.
template <class T, class ApplyFn> bool TakeAnswer(std::deque<std::optional<T>>& answers, ApplyFn apply)
{
    if (answers.empty()) return false;
    // Apply runs only when a value is present, and before pop_front, because it receives a
    // reference into the queue that the pop would leave dangling.
    const bool confirmed = answers.front().has_value() && apply(*answers.front());
    answers.pop_front();
    return confirmed;
}

} // namespace

std::optional<std::string> TRecordingUiServices::InputBox(const std::string& caption,
                                                          const std::string& prompt,
                                                          const std::string& defaultText)
{
    InputBoxes.push_back({caption, prompt, defaultText});
    std::optional<std::string> answer;
    // The returned bool can be ignored: answer stays std::nullopt on Cancel or an empty queue,
    // while a scripted empty string still counts as confirmed.
    TakeAnswer(InputAnswers, [&answer](const std::string& text) {
        answer = text;
        return true;
    });
    return answer;
}

bool TRecordingUiServices::FileDialog(bool save, TFileDialogParams& params)
{
    FileDialogs.push_back({save, params});
    // Scripted picks are played before the answer is taken, so they reach the callback even if the
    // dialog is then cancelled. They are cleared once played, but stay queued when this dialog has
    // no such callback.
    if (params.OnTypeChange) {
        for (const auto& [index, typed] : TypeChanges)
            TypeChangeNames.push_back(params.OnTypeChange(index, typed));
        TypeChanges.clear();
    }
    if (params.OnSelectionChange) {
        for (const std::string& file : SelectionChanges)
            params.OnSelectionChange(file);
        SelectionChanges.clear();
    }
    return TakeAnswer(FileAnswers, [&params](const TFileAnswer& answer) {
        // An answer without files acts as Cancel: it is used up and params keeps its files and
        // filter.
        if (answer.Files.empty()) return false;
        params.Files = answer.Files;
        params.FileName = answer.Files.front();
        if (answer.FilterIndex > 0) params.FilterIndex = answer.FilterIndex;
        return true;
    });
}

bool TRecordingUiServices::OpenFileDialog(TFileDialogParams& params)
{
    return FileDialog(false, params);
}

bool TRecordingUiServices::SaveFileDialog(TFileDialogParams& params)
{
    return FileDialog(true, params);
}

bool TRecordingUiServices::FolderDialog(const std::string& title, std::string& folder)
{
    // Logged before the answer can overwrite folder, so the record holds the starting folder; on
    // Cancel the caller's string is unchanged.
    FolderDialogs.push_back({title, folder});
    return TakeAnswer(FolderAnswers, [&folder](const std::string& answer) {
        folder = answer;
        return true;
    });
}

bool TRecordingUiServices::ColorDialog(TColor& color)
{
    ColorDialogs.push_back(color);
    return TakeAnswer(ColorAnswers, [&color](TColor answer) {
        color = answer;
        return true;
    });
}

std::unique_ptr<TBitmap> TRecordingUiServices::ClipboardPicture()
{
    if (ClipboardBitmap == nullptr) return nullptr;
    return std::make_unique<TBitmap>(*ClipboardBitmap);
}

std::string TRecordingUiServices::SetClipboardPicture(const TBitmap& bitmap)
{
    Clipboard.clear();
    ClipboardBitmap = std::make_unique<TBitmap>(bitmap);
    ClipboardMarker = NewClipboardMarker();
    return ClipboardMarker;
}

void TRecordingUiServices::ClearClipboard()
{
    ++ClipboardClears;
    Clipboard.clear();
    ClipboardBitmap.reset();
    ClipboardMarker.clear();
}

bool TRecordingUiServices::OpenUrl(const std::string& url)
{
    OpenedUrls.push_back(url);
    return UrlsOpen;
}

std::string TRecordingUiServices::ResolvedFontFamily(const std::string& name)
{
    const auto standIn = FontStandIns.find(name);
    return standIn != FontStandIns.end() ? standIn->second : IUiServices::ResolvedFontFamily(name);
}

void TRecordingUiServices::SetKeyDown(int32_t virtualKey, bool down)
{
    if (down)
        KeysDown.insert(virtualKey);
    else
        KeysDown.erase(virtualKey);
}

} // namespace ov::vcl
