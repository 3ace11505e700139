#pragma once

#include "vcl/TBitmap.h"
#include "vcl/UiServices.h"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ov::vcl {

// The services for tests: every call is recorded, box and dialog answers are
// scripted, key states, clipboard and screen resolution are set by the test.
// A dialog without a scripted answer is cancelled.
//
//   TRecordingUiServices ui;
//   SetUiServices(&ui);
//   ui.Answers.push_back(IDCANCEL);
//   ui.FileAnswers.push_back(TRecordingUiServices::TFileAnswer{{"/data/m31.fit"}});
//   ... code under test ...
//   EXPECT_EQ(ui.Boxes.at(0).Caption, "ERROR");
//   SetUiServices(nullptr);
class TRecordingUiServices : public IUiServices
{
public:
    struct TBoxCall
    {
        std::string Caption;
        std::string Text;
        uint32_t Flags = 0;
        bool operator==(const TBoxCall&) const = default;
    };

    struct TInputBoxCall
    {
        std::string Caption;
        std::string Prompt;
        std::string DefaultText;
        bool operator==(const TInputBoxCall&) const = default;
    };

    struct TFileDialogCall
    {
        bool Save = false;
        TFileDialogParams Params; // as the dialog was asked, before the answer
    };

    // The files a file dialog answers with; a FilterIndex of 0 keeps the asked one.
    struct TFileAnswer
    {
        std::vector<std::string> Files;
        int32_t FilterIndex = 0;
    };
    // Types the user picks in the next dialog with a type-change callback,
    // each with the name typed then; the callback's answers go to
    // TypeChangeNames.
    std::vector<std::pair<int32_t, std::string>> TypeChanges;
    // Files the user highlights in the next dialog with a selection-change
    // callback, in order, before its answer.
    std::vector<std::string> SelectionChanges;
    std::vector<std::string> TypeChangeNames;

    struct TFolderDialogCall
    {
        std::string Title;
        std::string Folder;
    };

    int32_t MessageBox(const std::string& caption, const std::string& text, uint32_t flags) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultText) override;
    void SetCursor(TCursorKind kind) override { Cursors.push_back(kind); }
    bool IsKeyDown(int32_t virtualKey) override { return KeysDown.count(virtualKey) != 0; }
    void Beep() override { ++Beeps; }
    TPoint CursorPos() override { return MousePos; }
    int32_t DoubleClickTime() override { return DoubleClickMs; }
    void PlaySoundFile(const std::string& path) override { PlayedSounds.push_back(path); }
    bool OpenFileDialog(TFileDialogParams& params) override;
    bool SaveFileDialog(TFileDialogParams& params) override;
    bool FolderDialog(const std::string& title, std::string& folder) override;
    bool ColorDialog(TColor& color) override;
    std::string ClipboardText() override { return Clipboard; }
    void SetClipboardText(const std::string& text) override { Clipboard = text; }
    // A copy of ClipboardBitmap, as often as asked.
    std::unique_ptr<TBitmap> ClipboardPicture() override;
    bool ClipboardHasPicture() override { return ClipboardBitmap != nullptr; }
    // A copy into ClipboardBitmap with a new ClipboardMarker; Clipboard is
    // emptied.
    std::string SetClipboardPicture(const TBitmap& bitmap) override;
    std::string ClipboardPictureMarker() override
    {
        return ClipboardBitmap ? ClipboardMarker : std::string();
    }
    void ClearClipboard() override;
    bool OpenUrl(const std::string& url) override;
    int32_t PixelsPerInch() override { return ScreenPpi; }
    std::vector<std::string> FontFamilies() override { return Fonts; }
    std::string ResolvedFontFamily(const std::string& name) override;

    // Marks a key as down or up for IsKeyDown.
    void SetKeyDown(int32_t virtualKey, bool down);

    // Every box shown, in order.
    std::vector<TBoxCall> Boxes;
    // The answers of the next boxes, taken from the front; once used up a box
    // is answered with its first button.
    std::deque<int32_t> Answers;
    // Every input box shown, in order, and the answers of the next ones
    // (std::nullopt: Cancel), taken from the front; with none left the box is
    // cancelled.
    std::vector<TInputBoxCall> InputBoxes;
    std::deque<std::optional<std::string>> InputAnswers;
    // Every cursor set, in order.
    std::vector<TCursorKind> Cursors;
    std::set<int32_t> KeysDown;
    int32_t Beeps = 0;
    // Where the mouse cursor is said to be, and the double-click time.
    TPoint MousePos{};
    int32_t DoubleClickMs = 500;
    // Every sound file played, in order.
    std::vector<std::string> PlayedSounds;

    // Every file dialog shown, in order, and the answers of the next ones
    // (std::nullopt: Cancel), taken from the front.
    std::vector<TFileDialogCall> FileDialogs;
    std::deque<std::optional<TFileAnswer>> FileAnswers;
    std::vector<TFolderDialogCall> FolderDialogs;
    std::deque<std::optional<std::string>> FolderAnswers;
    // The colours the colour dialogs started at, and the colours chosen.
    std::vector<TColor> ColorDialogs;
    std::deque<std::optional<TColor>> ColorAnswers;

    std::string Clipboard;
    // The clipboard's picture; none when null. A test puts a foreign
    // picture there with an empty ClipboardMarker.
    std::unique_ptr<TBitmap> ClipboardBitmap;
    std::string ClipboardMarker;
    int32_t ClipboardClears = 0;
    // Every address asked to open; OpenUrl answers UrlsOpen.
    std::vector<std::string> OpenedUrls;
    bool UrlsOpen = true;
    int32_t ScreenPpi = 96;
    // The font families the system is said to have.
    std::vector<std::string> Fonts;
    // Faces the font matcher hands out for names it has no font of ("Calibri" → "Carlito").
    std::map<std::string, std::string> FontStandIns;

private:
    bool FileDialog(bool save, TFileDialogParams& params);
};

} // namespace ov::vcl
