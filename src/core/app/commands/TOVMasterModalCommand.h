#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

class IFormText;
class TAstroDocument;

// The two windows the blink command can open.
enum class TBlinkWindow : int32_t
{
    Classic = 0,
    FullScreen = 1,
};

// The processing and composition commands that run through modal dialogs,
// blink and print, and the small modal commands on points, rectangles,
// comments and text windows. A null document means the active one; every
// command does nothing without a document or while a live dialog is open,
// and leaves the documents as they were when a dialog is cancelled.
class TOVMasterModalCommand
{
public:
    // --- In place, with undo (TOVMasterModalInPlace.cpp) ---

    // The pixel editor on Document at (X, Y); -99999 takes the first point
    // or star, else asks "Pixel  X , Y ?". OK with painted pixels records
    // history event 9; otherwise what was painted is undone.
    static void EditPixels(int32_t x = -99999, int32_t y = -99999, TAstroDocument* document = nullptr);
    // Aligns Document on a second image chosen by the user through the
    // alignment dialog (on its duplicate when two-image operations
    // duplicate); history code 69 with the reference's name.
    static void AlignTwo(TAstroDocument* document = nullptr);
    // The iterative deconvolution of Document: the kernel dialog, then the
    // deconvolution dialog on the document (its duplicate when one-step
    // operations duplicate). OK records history event 12 with the dialog's
    // text; otherwise the newest undo level a run pushed comes back.
    static void Deconvolution(TAstroDocument* document = nullptr);
    // Colour images only: the colour balance dialog (it keeps its own undo
    // and history).
    static void ColorBalance(TAstroDocument* document = nullptr);
    // Colour images only: the curves of the colour curves dialog applied
    // (inside the mask when one is active); history code 103.
    static void ColorCurves(TAstroDocument* document = nullptr);
    // Colour images only: the white balance dialog; history code 51.
    static void WhiteBalance(TAstroDocument* document = nullptr);

    // --- New documents (TOVMasterModalCompose.cpp) ---

    // A colour image synthesised from Document's CMY mosaic ("C_" + name).
    static void CMYSynthesis(TAstroDocument* document = nullptr);
    // A colour image demosaiced from Document's Bayer or X-Trans mosaic.
    static void Demosaic(TAstroDocument* document = nullptr);
    // The three channels of the trichromy dialog composed into a new colour
    // document; PostProcess runs the balance and curves its boxes ask for.
    // 1 when a document was made, else 0.
    static int32_t Trichromy(bool postProcess);
    // A luminance image and a colour image combined into a new document.
    static void LRGB();
    // The active document and a second one laid side by side in a new
    // document that the mosaic dialog then fills.
    static void Mosaic();

    // --- Blink and print (TOVMasterModalBlink.cpp) ---

    // "Blink": two images in the full-screen window, more chosen by the
    // user; with Ctrl three images in the three-image window.
    static void ChooseAndBlink();
    // Blinks Document (null: the active one) against Second (null: the other
    // image when TakeOther, else chosen by the user).
    static void Blink(TBlinkWindow window, TAstroDocument* document = nullptr,
                      TAstroDocument* second = nullptr, bool takeOther = false);
    // Prints the active document's window as it is shown.
    static void Print();

    // --- Small modal commands (TOVMasterModalSmall.cpp) ---

    // Asks "X , Y ?" and selects that pixel.
    static void SelectPointByXY(TAstroDocument* document = nullptr);
    // Asks a sky position and selects its pixel on a calibrated image.
    static void FindCoordinates(TAstroDocument* document = nullptr);
    // Forgets the sky position last asked, so the next ask starts at the
    // image centre again (the program's start; tests).
    static void ForgetCoordinates();
    // The rectangle dialog, then the rectangle selection.
    static void SelectRectDialog(TAstroDocument* document = nullptr);
    // Edits the macro slots in the macro definer on the active document;
    // nothing when no definer window is installed (TOVMasterDefineMacro.cpp).
    static void DefineMacro();
    // The atlas's objects onto a calibrated image as annotations.
    static void AnnotationsFromChart(TAstroDocument* document = nullptr);
    // Asks "Comment ?" and appends a COMMENT card; true when one was added.
    static bool EditComment(TAstroDocument* document = nullptr);

    // --- Text windows (TOVMasterModalText.cpp) ---

    // A new text window "Text Editor" (+ " - " + the translated Caption)
    // with Lines; "Align" makes it an alignment log. Null when no window
    // could be made.
    static IFormText* TextEditor(const std::string& caption, const std::vector<std::string>& lines);
    // The MPC report window, made with a new report when it does not exist.
    static void MPCReportWindow();
    // The photometry database window, made from the star database file when
    // it does not exist.
    static void PhotometryDatabase();
};

} // namespace ov
