#pragma once

#include "astrometry/IOVMasterImage.h"
#include "ui/CommandSlot.h"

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
class TOVMasterImage : public IOVMasterImage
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
    TAstroDocument* OpenSurvey(const std::string& path) override;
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

    // "Save 16/32 bit" (Data) or "Save view": 1 when a name was confirmed
    // (and then saved, or kSaveFailed), 0 when cancelled.
    int32_t SaveAsDialog(bool data, TAstroDocument* document);
    // 0 saved, 1 the document kept its name, kSaveFailed.
    int32_t SaveDocument(const std::string& fileName, bool data, bool view16, bool addToRecent, bool compress,
                         TAstroDocument* document);
    int32_t SaveFits(const std::string& fileName, bool compress, TAstroDocument* document) override;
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

    // --- Geometry (TOVMasterImageGeometry.cpp) ---
    // Each returns the document that holds the result (the source itself
    // when changed in place, else the new one); null when nothing was done.
    // Prompts and dialogs come before the undo level, so a cancel changes
    // nothing.

    // Turned half a turn in place (history 81 [180]).
    TAstroDocument* Rotate180(TAstroDocument* document);
    // The "Flip" dialog, then in place (history 106).
    TAstroDocument* Flip(TAstroDocument* document);
    // Asks the angle (0 or cancel ends); the image turned about its centre
    // into its bounding box (history 81 with the negated angle).
    TAstroDocument* Rotate(TAstroDocument* document, bool intoNew);
    // The active document a quarter turn (history 81 [90 left, -90 right]).
    TAstroDocument* Rotate90(bool left, bool intoNew);
    // The "Resize" dialog (history 73).
    TAstroDocument* Resample(TAstroDocument* document);
    // N < 0 asks factor and "Average"; N is clamped to 1..8, 1 meaning the
    // 2/3 binning (history 74 [f, average]).
    TAstroDocument* Bin(int32_t n, TAstroDocument* document, bool intoNew, bool average);
    // The rectangle X1..X2 by Y1..Y2 (inclusive); X1 = kAskRectangle takes
    // the selection, the mask's box, a rectangle about the one point, or one
    // the user draws (history 75 [x1, y1, x2, y2]).
    TAstroDocument* CropToRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TAstroDocument* document,
                               bool intoNew);
    // The "Image borders" dialog: cut, add or fill margins (history 96).
    TAstroDocument* Border(TAstroDocument* document);

    // --- Transforms (TOVMasterImageTransforms.cpp) ---

    // New documents from the "Rectangular to polar" dialog (history 95) and
    // the radius prompt (history 94).
    TAstroDocument* RectToPolar(TAstroDocument* document);
    TAstroDocument* PolarToRect(TAstroDocument* document);
    // The spectrum in a new document (event 19) and back (event 20).
    TAstroDocument* FFT(TAstroDocument* document);
    TAstroDocument* InverseFFT(TAstroDocument* document);
    // The display stretch written into the pixels, scaled to Value (the
    // marker kAskValue asks it); history 102. True when done.
    bool Normalize(double value, TAstroDocument* document);

    // --- Format (TOVMasterImageFormat.cpp) ---

    // Codes 82 float, 83 integer, 84 colour, 85 grey; a format the image has
    // already is refused silently. True when converted.
    bool ConvertFormat(int32_t code, TAstroDocument* document);
    // A colour image into three grey documents (RGB or CMY).
    void SplitChannels(bool cmy, TAstroDocument* document);
    // Channel 1 red, 2 green, 3 blue, other the luminance, as a new document.
    TAstroDocument* ExtractChannel(int32_t channel, TAstroDocument* document);
    // The selection mask as a new grey image.
    TAstroDocument* MaskToImage(TAstroDocument* document);
    bool DeleteAstrometry(TAstroDocument* document);
    bool DeletePhotometry(TAstroDocument* document);

    // --- Repair (TOVMasterImageRepair.cpp) ---

    // Document's image onto the geometry of a chosen reference, by matched
    // star triangles or by two or three points on both (event 5).
    TAstroDocument* Coregister(TAstroDocument* document);
    // Dark (null: chosen) scaled by its optimal factor and subtracted
    // (history 72); a dark of another size is refused.
    bool ScaledDarkFrame(TAstroDocument* document, TAstroDocument* dark);
    // The trail between the two selected points (event 17).
    bool RemoveLine(TAstroDocument* document);
    // The found stars (found now when there are none) removed (history 76).
    bool RemoveStars(TAstroDocument* document);

    // --- Profiles and reports (TOVMasterImageReports.cpp) ---
    // These measure and change nothing: no undo level, no history.

    // Row (Column) kAskValue asks it, starting at the first point's.
    void XProfile(int32_t row, TAstroDocument* document);
    void YProfile(int32_t column, TAstroDocument* document);
    // The profile along the line selection (Ask: the profile's rectangle
    // dialog first); nothing when both ends coincide.
    void FreeProfile(bool ask, TAstroDocument* document);
    // MaximumAperture kAskValue asks it.
    void GrowthCurve(int32_t maximumAperture, TAstroDocument* document);
    // The first point or star as (x + 0.5) / width, (y + 0.5) / height;
    // false (both 0) when there is none.
    bool SelectedPointFraction(double& fx, double& fy, TAstroDocument* document);
    // A report line for the star at (X, Y) (FromStars: the Stars window's
    // selected star) in the ADES or the 80-column form.
    void MPCReport(TAstroDocument* document, int32_t x, int32_t y, bool fromStars) override;
    void MPCReport80(TAstroDocument* document, int32_t x, int32_t y, bool fromStars);
    void MPCReportADES(TAstroDocument* document, int32_t x, int32_t y, bool fromStars);

    // The value a caller passes for "ask the user" (a rectangle's X1, a
    // row, a value).
    static constexpr int32_t kAskValue = -99999;
    static constexpr int32_t kAskRectangle = kAskValue;

    // --- Clipboard (ImageClipboard.cpp) ---

    void EmptyClipboard();
    void CopyToClipboard(TAstroDocument* document);
    TAstroDocument* PasteAsNew();
    void PasteIntoSelection(TAstroDocument* document);
    // The clipboard holds a picture that is not the program's last copy.
    bool ClipboardHoldsForeignPicture();

private:
    std::unique_ptr<IDocumentSaving> saving_;
    TCommandSlotFill<IOVMasterImage> slot_{this};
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
