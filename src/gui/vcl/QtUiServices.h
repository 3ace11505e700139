#pragma once

#include "vcl/UiServices.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

namespace ov::platform {
class TSoundPlayer;
}

namespace ov::vcl {

// The box TQtUiServices::MessageBox shows, configured but not yet shown:
// Caption as window title, Text as plain text, buttons and icon from the MB_
// flags with the first button as default, application-modal, and above other
// windows for MB_TOPMOST.
std::unique_ptr<QMessageBox> CreateMessageBox(const std::string& caption, const std::string& text,
                                              uint32_t flags);

// The input box TQtUiServices::InputBox shows: Caption as window title,
// Prompt as plain-text label, a one-line field holding DefaultText,
// application-modal.
std::unique_ptr<QInputDialog> CreateInputDialog(const std::string& caption, const std::string& prompt,
                                                const std::string& defaultText);

// The Windows button id of a standard button; 0 for buttons without one.
int32_t ButtonIdOf(QMessageBox::StandardButton button);

// Whether Modifiers hold the key with the virtual-key number (VK_SHIFT,
// VK_CONTROL, VK_MENU); false for every other key.
bool ModifiersHoldKey(Qt::KeyboardModifiers modifiers, int32_t virtualKey);

// The name filters of a filter text "Description|*.a;*.b|…" in Qt's form
// "Description (*.a *.A *.b *.B)": every pattern in lower and in upper case,
// since names on Linux are case-sensitive and cameras write "IMG_0001.CR2".
// A description that already ends with its patterns in parentheses
// ("Palettes (*.pal)") has them replaced, so they are not shown twice. "*.*"
// becomes "*", which on Linux also matches names without a dot, as "*.*" does
// on Windows.
QStringList QtNameFilters(const std::string& filter);

// The open (Save false) or save dialog TQtUiServices shows for Params,
// configured but not yet shown.
std::unique_ptr<QFileDialog> CreateFileDialog(const TFileDialogParams& params, bool save);

// Copies the choice of a confirmed dialog into Params: Files, FileName (the
// first file) and FilterIndex (counted from 1).
void TakeFileDialogChoice(const QFileDialog& dialog, TFileDialogParams& params);

// The folder dialog FolderDialog shows: Title, starting at Folder, folders only.
std::unique_ptr<QFileDialog> CreateFolderDialog(const std::string& title, const std::string& folder);

// The colour dialog ColorDialog shows, starting at Color.
std::unique_ptr<QColorDialog> CreateColorDialog(TColor color);

// The address OpenUrl opens: web addresses as they are, a local path as a
// file address.
QUrl UrlOf(const std::string& url);

// The picture as a 32-bit bitmap with the same rows (opaque pixels, fourth
// byte 0; transparency is dropped); null for a null picture.
std::unique_ptr<TBitmap> BitmapOfImage(const QImage& image);
// A 32-bit bitmap as an opaque image.
QImage ImageOfBitmap(const TBitmap& bitmap);

// How TQtUiServices runs a box or dialog it has configured, returning the
// dialog's result: ExecDialog, the real modal run, unless a test gives a
// runner that answers the dialog (clicks a box's button, selects files and
// calls done) without showing it.
using TDialogRunner = std::function<int(QDialog&)>;
int ExecDialog(QDialog& dialog);

// The services on Qt Widgets; needs a QApplication.
class TQtUiServices : public IUiServices
{
public:
    explicit TQtUiServices(TDialogRunner runner = ExecDialog);
    TQtUiServices(const TQtUiServices&) = delete;
    TQtUiServices& operator=(const TQtUiServices&) = delete;
    ~TQtUiServices() override;

    int32_t MessageBox(const std::string& caption, const std::string& text, uint32_t flags) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultText) override;
    // Wait and AppStart put an application override cursor in place; Default
    // removes it, so every widget shows its own cursor again.
    void SetCursor(TCursorKind kind) override;
    bool IsKeyDown(int32_t virtualKey) override;
    void Beep() override;
    TPoint CursorPos() override;
    int32_t DoubleClickTime() override;
    // Through the first sound player installed (see SoundPlayerCommand).
    void PlaySoundFile(const std::string& path) override;
    bool OpenFileDialog(TFileDialogParams& params) override;
    bool SaveFileDialog(TFileDialogParams& params) override;
    bool FolderDialog(const std::string& title, std::string& folder) override;
    bool ColorDialog(TColor& color) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    std::unique_ptr<TBitmap> ClipboardPicture() override;
    bool ClipboardHasPicture() override;
    // The picture as an image, and the marker under a format of the
    // program's own that other programs do not offer.
    std::string SetClipboardPicture(const TBitmap& bitmap) override;
    std::string ClipboardPictureMarker() override;
    void ClearClipboard() override;
    bool OpenUrl(const std::string& url) override;
    // The primary screen's logical resolution, rounded; 96 without a screen.
    int32_t PixelsPerInch() override;
    std::vector<std::string> FontFamilies() override;
    std::string ResolvedFontFamily(const std::string& name) override;

private:
    bool RunFileDialog(TFileDialogParams& params, bool save);
    int RunDialog(QDialog& dialog);

    TDialogRunner runner_;
    bool overriding_ = false;
    std::unique_ptr<platform::TSoundPlayer> sound_;
};

} // namespace ov::vcl
