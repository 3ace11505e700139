#pragma once

#include "base/TSelRect.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarList.h"
#include "documents/TImageUndoList.h"
#include "documents/annotations/uAnnotate.h"
#include "vcl/KeyCodes.h"
#include "vcl/TRect.h"
#include "vcl/WindowState.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The points of a document's field outline: 16 a side and the first again.
inline constexpr size_t kFieldOutlinePoints = 65;

namespace vcl {
class TBitmap;
}
class IMainChild;
class IMainForm;
class IFormHeader;
class IFormStars;
struct TFindStarsSettings;
class THistoryList;

// Display levels carried from a document to one derived from it (a
// transform and its inverse, CreateLike).
struct TStoredDisplay
{
    float Low = 0.0f;
    float High = 0.0f;
    int32_t Mode = 0; // a curve kind of the display stretch
    bool RealValued = false;
};

// One open image as the user works on it: the image, its undo levels and
// redo image, the stars found in it and the points the user picked, one
// rectangle or line selection, its annotations, its path and running number,
// and the image window that shows it. Every command, dialog, tool window,
// plug-in and script that acts on an image receives a document. The document
// also tells the open tool windows when its image or its name changed.
//
// Ownership: the creator owns a new document until CreateView gave it a
// window; from then on the window owns it and frees it when it is
// destroyed. A document that never gets a window (scripts, batch work) works
// fully and is freed by its creator. The path every command follows:
//
//   std::unique_ptr<TAstroDocument> doc = TAstroDocument::CreateBlank(w, h, color, false);
//   if (!doc) return;
//   ... fill doc->Image ...
//   if (!doc->CreateView(zoom, false)) return;    // the document is freed
//   TAstroDocument* shown = doc.release();        // the window owns it now
//   shown->AssignDefaultName(0);
//   shown->ComputeRangeAndShow();
//   shown->SetModified(true);
//
// Operations that forward to the window do nothing (or answer 0, null or
// false) without one. GUI thread only.
class TAstroDocument
{
public:
    // --- Fields ---

    TStoredDisplay DisplaySettings;
    // Running number in this run of the program ("#n"); 0 until the window
    // exists.
    uint32_t Serial = 0;
    // 0 none, 1 rectangle (SelRect), 2 line (SelLine).
    uint8_t SelectionKind = 0;
    TImageUndoList UndoList;
    // The image an undo set aside: the next undo redoes.
    std::unique_ptr<TAImage> RedoImage;
    // The annotations before a geometric change; an undo swaps them back.
    std::unique_ptr<TAnnotationList> AnnotationBackup;
    // The image's calibrations may be used (user switches, on at first).
    bool AstrometryAllowed = true;
    bool PhotometryAllowed = true;
    // Never null while the document lives.
    std::unique_ptr<TAImage> Image;
    // Folder and file name (a made-up name for a new image).
    std::string FilePath;
    // The name a script gave the document.
    std::string ScriptName;
    // The image window (it owns the document), null without one.
    IMainChild* View = nullptr;
    // The main window, set with the view.
    IMainForm* MainForm = nullptr;
    // Found and measured stars; the list's PendingIndex is the star the
    // atlas is identifying.
    TStarList Stars;
    // Points the user picked (whole pixels).
    TStarList Points;
    // Ordered: X1 <= X2, Y1 <= Y2.
    TSelRect SelRect;
    // End A = (X1, Y2), end B = (X2, Y1).
    TSelRect SelLine;
    std::unique_ptr<TAnnotationList> Annotations;
    // 0 ordinary, 1 from the main camera, 2 from the guide or focus camera,
    // 3 made from a mask.
    uint8_t Kind = 0;
    // A marked image position (the centre the comet dialogs work about);
    // the window draws a cross there while MarkX > 0.
    double MarkX = 0.0;
    double MarkY = 0.0;
    // Camera frames averaged into this document.
    int32_t FramesAveraged = 0;
    // May be used once to centre the telescope.
    bool CenterAllowed = false;
    // The astrometry (photometry) window took the document and draws its
    // star marks.
    bool AstrometryBound = false;
    bool PhotometryBound = false;
    // Set by every change of Points; the gradient dialog reads and clears it.
    bool PointsChanged = false;
    // The blink window saved this document's frame cropped to SelRect: marks
    // drawn into a bitmap are placed relative to it.
    bool CropMarks = false;
    // The JPEG save dialog shows its compressed preview in the window.
    bool JpegPreviewShown = false;

    // --- Creation ---

    // A new empty image, empty lists, no selection, both allow switches on.
    TAstroDocument();
    // Frees the undo list, the annotations and their backup, the stars and
    // points, the image and the redo image; tool windows that still show the
    // document forget it first.
    ~TAstroDocument();
    TAstroDocument(const TAstroDocument&) = delete;
    TAstroDocument& operator=(const TAstroDocument&) = delete;

    // A document with an image of that size (each side clamped to 1..30000);
    // null when the image cannot be allocated, after the "Out of memory" box
    // unless Quiet.
    static std::unique_ptr<TAstroDocument> CreateBlank(int32_t width, int32_t height, bool color, bool quiet);
    // A document owning Image; null for a null image or one whose
    // allocation failed.
    static std::unique_ptr<TAstroDocument> CreateFromImage(std::unique_ptr<TAImage> image);
    // A new document in a new (not yet shown) window, of that size and this
    // document's colour, with this image's information, header, calibration,
    // palette and history, the format cards for 32-bit data, both allow
    // switches, DisplaySettings and FilePath, at this zoom. Null when the
    // image or the window cannot be made. The window owns the result.
    TAstroDocument* CreateLike(int32_t width, int32_t height);
    // A full copy in a new window, named with a -NN suffix and marked
    // modified; null when it cannot be made. The window owns the result.
    TAstroDocument* Duplicate();
    // Stars, points, annotations and selection into Other.
    void CopyMarkupTo(TAstroDocument& other) const;

    // --- Views ---

    // Makes the image window (hidden) and gives it this document; with Fit
    // the window picks the zoom that fits the MDI client, else Zoom. On true
    // the window owns the document and the serial is assigned. False when
    // no window can be made, and, after the "Out of memory" box, when it
    // cannot be sized. Raises "Create view failed" when a view exists.
    bool CreateView(int32_t zoom, bool fit);
    // Caption, all views, cascade position, display bar, then shows the
    // window (MDI drawing suspended while a maximised child is active).
    void ShowView();
    void ComputeRangeAndShow();
    // Shows the window; failures are ignored.
    void ShowWindow();
    void BringToFront();
    void FitWindowToImage();
    // Tool windows and dialogs let the document go, then the window closes
    // (and frees the document). While the document is held the close waits
    // for the last hold to end.
    void Close();
    // An operation that lets messages through (the wait window pumps them)
    // while it reads the undo image and writes the image holds the document,
    // so that a script, the remote link or the window's close box cannot
    // free it meanwhile:
    //
    //   document->Hold();
    //   ... the operation, the wait window pumping ...
    //   document->ReleaseHold();   // may close the document: touch it no more
    //
    // A Close asked while held is carried out by the last ReleaseHold.
    void Hold() { ++holds_; }
    void ReleaseHold();
    bool IsHeld() const { return holds_ > 0; }
    bool HasView() const { return View != nullptr; }
    bool HasMainForm() const { return MainForm != nullptr; }
    void FocusMainWindow();

    // --- Image replacement and in-place changes ---

    // Frees Image and takes the new one.
    void SetImage(std::unique_ptr<TAImage> image);
    // Takes Image (when given) as the document's image with the current
    // serial, information, header, palette and history (not the
    // calibration); then the mask is marked changed, the range recomputed
    // (RecomputeRange), the format cards written, the window resized when
    // the size changed, and the views updated.
    void ReplaceImage(std::unique_ptr<TAImage> image, bool recomputeRange);
    // After an in-place change of the pixels.
    void ImageChanged();
    void ComputeImageRange();
    void ComputeImageRangeRounded();
    void RoundPixels();
    // Mirrors the pixels (Pixels) with the mask and solution as asked, or
    // only the solution and the mask; with Stars the found stars follow.
    void Flip(bool horizontal, bool vertical, bool pixels, bool mask, bool wcs, bool stars);
    // The value geometric operations read outside the image.
    void SetOutsideValue();

    // --- Names (AstroDocNames.cpp) ---

    // The next running number of the process becomes Serial.
    void AssignSerial();
    // "#" + serial + " " + file name.
    std::string GetDisplayName() const;
    std::string GetFileName() const;
    // The file name with its extension replaced by Ext ("." put in front
    // when Ext is not empty and has none); an empty Ext removes it.
    std::string FileNameWithExt(std::string_view ext) const;
    // A FITS path (.fit, .fits, .fts, .fz) with a folder.
    bool CanSaveInPlace() const;
    // A new name for an image the program made: kind 0 "NoName", 1 "Dark",
    // 2 "Flat", 3 "FDark", 4 "Bias", 5 "Mask", 6 "Preprocessing", 7
    // "Mosaic", 8 "Trichromy", 9 "LRGB", with the kind's counter (01 .. 99,
    // 100, 01 ...) and ".fit", in the folder of FilePath.
    void AssignDefaultName(int32_t kind);
    // The name with a -NN suffix not given to a duplicate before.
    void AssignDuplicateName();
    // Keeps the folder and replaces the file name.
    void SetFileName(const std::string& name);
    void SetFilePath(const std::string& path);
    // "[ " + display name + " ]", how file lists name an open document.
    std::string MakeDocumentEntry() const;
    // Memory of the image in megabytes (with one plane for undo).
    int32_t MemoryMB(bool withUndo) const;
    static int32_t MemoryMBFor(int32_t width, int32_t height, bool color, bool withUndo);

    // --- Modified state ---

    bool IsModified() const { return Image->Modified; }
    void SetModified(bool flag) { Image->Modified = flag; }
    bool AnnotationsModified() const { return Annotations->Modified; }
    void SetAnnotationsModified(bool flag) { Annotations->Modified = flag; }
    // Image, annotations and the Header window's edits.
    void ClearModified();
    // The image or the annotations changed, or this document's Header
    // window holds edits.
    bool NeedsSaving() const;

    // --- Display settings ---

    float DisplayLow() const { return Image->BlackLevel(); }
    float DisplayHigh() const { return Image->WhiteLevel(); }
    int32_t DisplayMode() const { return Image->CurveKind(); }
    // Levels min(Low, High) .. High with the curve kind.
    void SetDisplayRange(float low, float high, int32_t mode);
    // Levels from the percentiles A and B (SigmaMode: median and spread),
    // keeping the curve kind.
    void SetDisplayRangeCurrentMode(double a, double b, bool sigmaMode);
    void DisplayFullRange();
    void AutoDisplayRange();
    // The automatic levels with the current curve kind (the image window's
    // "Auto ->Auto").
    void AutoDisplayRangeCurrentMode();
    void DisplayPresetRange(int32_t preset);
    // Page Down (34) or Page Up (33): one step of the levels (Shift the
    // black level, Ctrl a fine step), then UpdateDisplay.
    void StepDisplayRange(int32_t key, vcl::TShiftState shift);
    // A wheel turn as Page Up (Delta > 0) or Page Down; the middle button
    // counts as Shift; with CtrlNeedsShift, Ctrl only with Shift.
    void StepDisplayRangeByWheel(int32_t delta, vcl::TShiftState shift, bool ctrlNeedsShift);
    void CopyDisplaySettings(const TAstroDocument& other);
    // Keeps Other's display (its white level at least 1.0) and shows this
    // image from -High / 2 to High with curve kind -4 (the spectrum of a
    // Fourier transform).
    void SetSymmetricDisplayFrom(const TAstroDocument& other);
    // The display kept by SetSymmetricDisplayFrom, or Other's levels within
    // this image's range (the inverse transform).
    void ApplyStoredDisplaySettings(const TAstroDocument& other);
    // A built-in palette (7: one just loaded from a file; 8 is ignored).
    void SetPalette(int32_t kind, int32_t param);
    bool LoadPalette(const std::string& fileName);
    int32_t PaletteKind() const;

    // --- Updates of the views ---

    // After a change of the display: re-render, zoom windows, display bar.
    void UpdateDisplay();
    // After a change of the pixels: also the statistics windows.
    void UpdateAllViews();
    // Repaints the window from its bitmap; false without a view.
    bool RedrawView();
    void RedrawThumbnail();
    void UpdateCaption();
    void UpdateMainMenu();
    // Re-renders when marks are saved with the image.
    void RefreshMarks();

    // --- Tool windows (AstroDocToolWindows.cpp); each family only while one
    // of its windows is open ---

    void NotifyAnnotationWindow();
    void NotifyChartWindow();
    void NotifyHistoryWindows();
    void NotifyHeaderWindows(bool force);
    void NotifyStarWindows(bool force);
    void RefreshStarWindows();
    void NotifyZoomWindows(bool force, bool histogram);
    void NotifyStatisticsWindows();
    void UpdateStatisticsWindows(bool onlyWhenAuto, int32_t dx, int32_t dy);
    // True when a zoom or 3-D window was told.
    bool UpdateZoomWindowsAt(int32_t x, int32_t y, bool paletteChanged, int32_t key);
    bool ZoomWindowsOpen() const;
    void NotifyRenamed();
    // The tool windows forget the document (pinned ones close); with
    // SkipWide only those rolled up (width 0).
    void ReleaseToolWindows(bool skipWide);
    // Unrolls this document's rolled-up tool windows; true when more than
    // one answered.
    bool FocusToolWindow();
    // Rolls this document's pinned, visible tool windows up onto it.
    bool RollUpPinnedToolWindows();
    IFormStars* FindStarsWindow() const;
    IFormHeader* FindHeaderWindow() const;
    int32_t SelectedStarIndex() const;
    void SelectStarInWindow(int32_t x, int32_t y);
    bool MoveStarSelection(bool forward);
    void RestoreStarSelection();
    void CommitHeaderWindow();
    void RefreshHeaderWindow();

    // --- Forwarded to the view ---

    void SetHighlightRect(const TRect& rect);
    void SetSecondHighlightRect(const TRect& rect);
    void ShowDocumentBitmap(TAstroDocument* other, int32_t x, int32_t y);
    void SetSelectedState(bool selected);
    void SetInfoFontLarge(bool large);
    void SetWindowState(vcl::TWindowState state);
    bool SetZoom(int32_t level);
    void ZoomToWindow();
    int32_t ZoomLevel() const;
    double ZoomFactor() const;
    void SetZoomAndFit(int32_t level);
    void ZoomIn();
    void ZoomOut();
    // The image centre without a view.
    TPoint GetViewCenter() const;
    void SendKey(int32_t key, vcl::TShiftState shift);
    void ShowModeLabel(const std::string& text);
    void ShowStarMarks(bool show, bool force);
    void DrawStarMarks();
    // With a usable solution: the atlas cursor (RA < 0 clears it).
    void ShowSkyCursor(double ra, double dec);
    vcl::TBitmap* IconBitmap() const;
    vcl::TBitmap* DisplayBitmap() const;
    vcl::TBitmap* HalfSizeBitmap() const;
    // With the option that saves marks: the window's marks at 100 % into
    // its own (Other's) display bitmap.
    void DrawMarksIntoBitmap();
    void DrawMarksIntoOtherBitmap(TAstroDocument& other);

    // --- Accessors ---

    int32_t Width() const { return Image->Width(); }
    int32_t Height() const { return Image->Height(); }
    int32_t CenterX() const { return Width() / 2; }
    int32_t CenterY() const { return Height() / 2; }
    int32_t MaxSide() const { return std::max(Width(), Height()); }
    bool HasSize(int32_t w, int32_t h) const { return Image->HasSize(w, h); }
    bool IsColor() const { return Image->IsColor(); }
    bool IsRealValued() const { return Image->FloatData; }
    bool HasAstrometry() const { return Image->HasWcs; }
    bool HasPhotometry() const { return Image->HasPhotometry; }
    bool CanCorrectDistortions() const;
    THistoryList& History() const { return Image->History; }
    bool HasRectSelection() const { return SelectionKind == 1; }
    bool HasLineSelection() const { return SelectionKind == 2; }
    bool HasAnnotations() const { return !Annotations->IsEmpty(); }

    // --- Undo (AstroDocUndo.cpp) ---

    bool CanUndo() const { return RedoImage != nullptr || !UndoList.IsEmpty(); }
    // The redo image, else the newest level; raises "Undo TempUndoImage".
    TAImage* GetUndoImage() const;
    int32_t UndoLevelCount() const { return UndoList.Count(); }
    // 0: the current history; 1 .. count - 1: that level's; else null.
    THistoryList* GetHistoryOfLevel(int32_t n) const;
    bool UndoSameSize() const;
    bool UndoCompatible() const;
    // A copy of the image becomes the newest level: the redo image, or at the
    // bound the oldest level within it, is reused, so the levels and the redo
    // image never hold more images than the bound. When the copy cannot be
    // made, "Out of memory" passes out and the undo state is as before.
    void PrepareUndo();
    // The Undo command: toggles between the image and the undo image.
    void SwapUndo();
    // Back to level N (clamped to 1 .. count); newer levels are dropped and
    // the image becomes the redo image.
    void UndoToLevel(int32_t n);
    // Cancel of a processing dialog: the newest level back into the image,
    // then dropped. Raises "Undo restore and free: SwapImage" while a redo
    // image exists.
    void RestoreUndoAndFree();
    // The undo image's pixels over the image; the level stays.
    void RestoreFromUndo();
    // Drops the redo image and the newest level.
    void DiscardUndo();
    void CopyMaskToUndo();
    void BackupAnnotations();
    // The views show the undo image once; the document is unchanged.
    void ShowUndoImage();
    // The views show Image once; the document does not take it.
    void PreviewImage(TAImage& image);

    // --- Selections, points and masks (AstroDocSelections.cpp) ---

    void SetSelectionKind(uint8_t kind);
    void SelectRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
    void SelectRectR(const TRect& rect);
    void SelectCenteredRect(int32_t a, int32_t b);
    void SetRectQuiet(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
    void SelectLine(TPoint a, TPoint b);
    void ReapplySelection();
    std::string SelectionText() const;
    // (0, Width - 1, 0, Height - 1) as X1, X2, Y1, Y2.
    TSelRect GetImageRect() const;
    // The rectangle and true with a rectangle selection; else the image.
    bool GetSelectionRect(TSelRect& rect) const;
    // Else the bounds of an active mask.
    bool GetSelectionOrMaskRect(TSelRect& rect) const;
    bool GetSelectionFractions(bool mirrorX, bool mirrorY, double& left, double& top, double& width,
                               double& height) const;
    // With a line: (A.x, B.x, A.y, B.y); else the image.
    TSelRect GetLineSelection() const;

    void SelectPoint(int32_t x, int32_t y);
    void SelectPointAt(int32_t x, int32_t y);
    bool RemovePointNear(int32_t x, int32_t y, int32_t tolerance);
    void RemovePointsInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool clearWhenNone);
    void ClearPoints();
    void SavePoints() const;
    void RestorePoints();
    bool HasSelectedPoints() const { return Points.Count() > 0; }
    bool HasPoints() const { return Points.Count() > 0 || Stars.Count() > 0; }
    // Where a point is asked for and none is selected, the stars serve.
    int32_t PointCount() const { return PointsOrStars().Count(); }
    const TStarList& PointsOrStars() const { return Points.Count() > 0 ? Points : Stars; }
    bool HasSinglePoint() const;
    bool GetPointPosition(int32_t n, double& x, double& y) const;
    bool GetPointPixel(int32_t n, int32_t& x, int32_t& y) const;
    bool GetTwoPoints(TPoint& a, TPoint& b) const;
    bool GetPointAndTime(double& jd, double& x, double& y) const;

    void MaskFromPolygon(const TPoint* points, int32_t count);
    void MaskFromBitmap(const vcl::TBitmap& bitmap);
    void MaskByValueAt(int32_t column, int32_t row, double tolerance, bool connected);
    void ClearMask();
    void ShiftMask(int32_t dx, int32_t dy);

    // --- Stars (AstroDocStars.cpp) ---

    void MeasureAndAddStar(int32_t x, int32_t y, int32_t aperture, int32_t gap, int32_t ring,
                           double background, bool iterate, bool toggle);
    void AddStarAt(int32_t x, int32_t y);
    void AddStarWithApertures(int32_t x, int32_t y, bool iterate, int32_t aperture);
    void AddStarWithValue(int32_t x, int32_t y, int32_t aperture, double background, bool iterate);
    // A star near (X, Y) within Radius (1..15) that passes the detection
    // limits; Position is its peak pixel.
    bool DetectStarAt(int32_t x, int32_t y, int32_t radius, TPoint& position) const;
    // A star at the click is added, else the point is selected.
    void ClickAt(int32_t x, int32_t y);
    void ClearFoundStars();
    // The Find stars command; false when cancelled or not possible.
    bool FindStars(bool ask, bool showCurrent);
    // The star detection of FindStars with these limits, no dialog.
    void FindStarsWith(const TFindStarsSettings& limits);
    // Marks star Index (-10: the one selected in the Stars window) on the
    // image: MarkKind 0 a small cross, 1 a cross-hair with the view centred
    // on the star, 2 the same scrolled only near the edge. Exclusive makes it
    // the list's only highlighted star; KeepSelected makes it the pending
    // star. An invalid index removes a shown mark (-2: only when one is shown).
    void HighlightStar(int32_t index, int32_t markKind, bool exclusive, bool keepSelected);
    bool IsStarHighlighted() const;
    void ShowStarInfo(int32_t index);
    void DrawMarkAt(int32_t x, int32_t y, int32_t markKind);
    bool SetStarCatalogData(double ra, double dec, double magnitude, const std::string& name);
    bool AddStarAtSky(double ra, double dec, double magnitude, double colorIndex, const std::string& name);

    // --- Calibrations and observation time (AstroDocSky.cpp) ---

    bool UseAstrometry() const { return Image->HasWcs && AstrometryAllowed; }
    bool UsePhotometry() const { return Image->HasPhotometry && PhotometryAllowed; }
    void SetAstrometryAllowed(bool flag) { AstrometryAllowed = flag; }
    void SetPhotometryAllowed(bool flag) { PhotometryAllowed = flag; }
    // Plate solving of the image (FindStarField) near RA, Dec within SizeRA x
    // SizeDec degrees, with the tolerances of TPlateSolveOptions and the
    // field in arcminutes (not above 0: the options' field); true when a
    // field above MinStars - 0.5 was found. Defined beside the search, in
    // astrometry/AstroDocPlateSolve.cpp.
    bool PlateSolve(double ra, double dec, double sizeRA, double sizeDec, double minStars,
                    double field = 0.0);
    // The Julian date of DATE-OBS and TIME-OBS plus the file options' time
    // offset (added also when there is no date); whether the date exists.
    bool GetObservationTime(double& jd) const;
    // That date, 0 without one.
    double ObservationDate() const;
    // The image centre in degrees from the solution or the header's pointing;
    // failing both, the file name (without folder) read as a deep-sky
    // designation ("M45.fit"); failing that (-1, -1) and false. Defined
    // beside the deep-sky look-up, in atlas/AstroDocTarget.cpp.
    bool GetTargetCoordinates(double& ra, double& dec) const;
    // The sky outline of the image for the charts, RA and Dec in radians,
    // each pixel turned first by Angle (radians) about the image centre.
    // False without a solution. The corners (0, 0), (W - 1, 0),
    // (W - 1, H - 1), (0, H - 1) as (RA, Dec) pairs.
    bool GetCornerSkyCoords(std::array<double, 8>& coords, double angle) const;
    // The triangle on the top edge that shows the image's orientation:
    // (0.37 W, H), the apex (0.5 W, H + 0.13 W), (0.63 W, H), as pairs.
    bool GetTopMarkerSkyCoords(std::array<double, 6>& coords) const;
    // 16 points a side along the pixel border from (-0.5, -0.5) round
    // through the bottom, right, top and left edges; the last repeats the
    // first.
    bool GetFieldOutline(std::array<double, kFieldOutlinePoints>& ra,
                         std::array<double, kFieldOutlinePoints>& dec, double angle) const;

    // --- Header keywords, history and annotations (AstroDocHeader.cpp) ---

    // Before a FITS save: the observatory, instrument, solution, display,
    // row-order and creator keywords and the annotation cards the file
    // options ask for.
    void AddSaveKeywords();
    // The annotations of the header's annotation cards in place of the
    // list's (not marked modified).
    void LoadAnnotationsFromHeader();
    // When the header holds history item cards: the image's history rebuilt
    // from them.
    void LoadHistoryFromHeader();
    void DeleteHeaderHistory();
    // The header's history item cards rewritten from Lines, or without them
    // from the history's text form (nothing when the history is empty).
    void WriteHistoryToHeader(const std::vector<std::string>* lines = nullptr);
    // While the annotation editor is open: no annotation stays selected.
    void DeselectAnnotations();
    // Records an operation of an image plug-in: one empty entry of the
    // plug-in kind, kept once however many operations follow each other.
    void AddPluginHistoryStep();
    // DATE-LOC plus the offset, 0 without one.
    double LocalObservationDate() const;
    // The values of the annotation macros: the observation dates, the
    // image and the file name.
    void GetAnnParams(TAnnParams& params) const;
    // When there are annotations: draws them onto the 32-bit Bitmap.
    void DrawAnnotations(vcl::TBitmap& bitmap) const;
    // The image through its display stretch into Bitmap (made 32-bit of the
    // image's size), then its annotations.
    void RenderToBitmap(vcl::TBitmap& bitmap) const;

private:
    // Runs F with MDI drawing suspended while a maximised child is active.
    template <class F> void WithMDIUpdate(F&& f);
    // Copies the image into Container as an undo level; Container is an
    // image of the same size and colour (no new pixel storage) or new.
    void CopyIntoUndoContainer(TAImage& container) const;
    // Paints SelRect into the mask in mask mode.
    void PaintSelectionIntoMask();
    // Ends a mask edit: bounds, changed, UpdateDisplay.
    void FinishMaskEdit();
    // Stores the rectangle in the options as the last one.
    void StoreRectInOptions();
    void ForgetToolWindows();
    // The window's mark at (X, Y) of MarkKind (see HighlightStar).
    void DrawMark(int32_t x, int32_t y, int32_t markKind);

    int32_t holds_ = 0;
    bool closeWhenReleased_ = false;
};

// Whether Text names an open document ("[ #..."), holds such an entry, and
// the display name inside an entry (Text itself when it holds none).
bool IsDocumentEntry(std::string_view text);
bool HasDocumentEntry(std::string_view text);
std::string DocumentEntryText(std::string_view text);

void SwapDocuments(TAstroDocument*& a, TAstroDocument*& b);

// The value geometric operations read outside Image: its background, or the
// image options' fixed value.
void ImageSetOutsideValue(TAImage& image);

// The process-wide state of the documents: the serial counter, the ten
// default-name counters, the names given to duplicates, the store of the
// last picked points and the translated captions of the selection texts.
struct TAstroDocUnit
{
    uint32_t SerialCounter = 0;
    std::array<int32_t, 10> NameCounters{};
    std::vector<std::string> DuplicateNames;
    std::unique_ptr<TStarList> PointStore;
    bool CaptionsTranslated = false;
    std::string LineCaption;
    std::string RectangleCaption;
    std::string PointCaption;
};

TAstroDocUnit& AstroDocUnit();
// Back to the state at start (tests).
void ResetAstroDocUnit();
// Empties the names given to duplicates.
void ClearDuplicateNames();

} // namespace ov
