#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class IDocumentSaving;
class TAstroDocument;

// The commands on one image document: open, command line, new, rename,
// save, undo, the clipboard, the runners of recorded and two-image
// operations and the finishing of a new document. A null document argument
// means the active document.
class TOVMasterImage
{
public:
    // Registers the save commands the image window's close question calls.
    TOVMasterImage();
    ~TOVMasterImage();
    TOVMasterImage(const TOVMasterImage&) = delete;
    TOVMasterImage& operator=(const TOVMasterImage&) = delete;

    // The marker of the program's last copy to the clipboard; a paste
    // compares it with the clipboard's marker to tell its own copy from a
    // foreign picture. Empty: none yet.
    std::string ClipboardOwner;

    // --- Open (TOVMasterImage.cpp) ---

    // The file (its frame: FITS images count from 1, 0 and 1 both the
    // first; SER frames from 0) in a new shown window; null when it cannot
    // be read (the reader showed the "Open" box) or no window can be made.
    TAstroDocument* OpenFile(const std::string& path, int32_t frame, bool minimised);
    // Frames 2 .. N of a multi-image file whose first image Document shows.
    void OpenOtherFrames(TAstroDocument* document, const std::string& path);
    // A downloaded survey image, named "Survey.fit"; the "Survey download"
    // box when it cannot be read.
    TAstroDocument* OpenSurvey(const std::string& path);
    // The process parameters of the start: a script to run, or files.
    void OpenCommandLine(const std::vector<std::string>& parameters);
    // A blank image (width or height 0: asked in the new-image dialog).
    TAstroDocument* NewImage(int32_t width, int32_t height, bool colour, int32_t zoom);
    // Asks a new file name; true when the name changed.
    bool Rename(TAstroDocument* document);
    // Every command that builds a new document from another finishes it so.
    void PresentNewDocument(TAstroDocument* document);
    // 1 <= width, height <= 30000; otherwise the "Resize" box.
    bool CheckNewSize(int32_t width, int32_t height);
    // When a camera, atlas or script window was activated: the focus goes
    // back to the active image window a moment later.
    void RefocusImageLater();
    // A tool window was minimised: the image menus follow the active
    // document again.
    void ReenableImageControl();

    // --- Save (ImageSaving.cpp) ---

    // The result a save reports when the file could not be written: the
    // document keeps its path and its modified flags.
    static constexpr int32_t kSaveFailed = -1;

    // "Save 16/32 bit" (Data) or "Save view": 1 when a name was confirmed
    // (and then saved, or kSaveFailed), 0 when cancelled.
    int32_t SaveAsDialog(bool data, TAstroDocument* document);
    // 0 saved, 1 the document kept its name, kSaveFailed.
    int32_t SaveDocument(const std::string& fileName, bool data, bool view16, bool addToRecent, bool compress,
                         TAstroDocument* document);
    int32_t SaveFits(const std::string& fileName, bool compress, TAstroDocument* document);
    int32_t SavePicture(const std::string& fileName, bool view16, TAstroDocument* document);

    // --- Undo (TOVMasterImage.cpp) ---

    void Undo(TAstroDocument* document);
    void UndoList(TAstroDocument* document);
    void AfterUndo(TAstroDocument* document, int32_t countBefore);

    // --- Runners (OperationRunners.cpp) ---

    // A recorded operation of the filter manager on the active document.
    void RunFilter(int32_t code);
    // A two-image operation of the active document and a second one.
    void DualFilter(int32_t code, const std::string& caption);

    // --- Clipboard (ImageClipboard.cpp) ---

    void EmptyClipboard();
    void CopyToClipboard(TAstroDocument* document);
    TAstroDocument* PasteAsNew();
    void PasteIntoSelection(TAstroDocument* document);
    // The clipboard holds a picture that is not the program's last copy.
    bool ClipboardHoldsForeignPicture();

private:
    std::unique_ptr<IDocumentSaving> saving_;
};

// The undo-levels information may show again (tests).
void ResetUndoLevelsInfo();

// A text made a file name: trimmed, a trailing "." dropped, each of
// < > | " \ / : * ? replaced by "_", the extension ".fit".
std::string ValidImageFileName(const std::string& text);
// The files a command line names: the parameters joined with blanks until
// the text holds a "."; a tail without one is a last name. Two parameters
// with "-script" first name a script instead (Script); the single parameter
// "lang" (the language switch) names nothing.
std::vector<std::string> CommandLineFiles(const std::vector<std::string>& parameters, std::string& script);
// The name of frame Frame of Path: above 1 the path without extension,
// "_", the frame and the extension.
std::string FramePath(const std::string& path, int32_t frame);

} // namespace ov
