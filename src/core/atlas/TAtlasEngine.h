#pragma once

#include "astrometry/TSkyProvider.h"
#include "atlas/TAChart.h"
#include "atlas/TChartMappedImage.h"
#include "vcl/KeyCodes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ov {

class IAtlasPrintJob;
class IAtlasView;
class TAstroDocument;
class THttpText;
class TImg8;
class TStarList;
namespace vcl {
class TBitmap;
}

// Where the window's client area puts the chart: the sizes the window
// measured and the paint box the engine placed from them (Resize).
struct TChartLayout
{
    int32_t ClientWidth = 0;
    int32_t ClientHeight = 0;
    int32_t StatusBarHeight = 0;
    int32_t PanelHeight = 0;
    int32_t BoxLeft = 2;
    int32_t BoxTop = 0;
    int32_t BoxWidth = 16;
    int32_t BoxHeight = 16;
    // Screen pixels per design pixel (1 at 96 dpi).
    double PixelScale = 1.0;
};

// A catalogue button of the tool bar (ButDisplay1, ButDisplay2) as the
// providers and the user set it.
struct TCatalogButton
{
    bool Visible = true;
    bool Down = false;
    std::string Caption;
    std::string Hint;
};

// The switches of the tool bar that copy themselves into the atlas options.
enum class TAtlasLayer : uint8_t
{
    Deep,
    Labels,
    Ecliptic,
    Meridian,
    Horizon,
    CameraFrame,
    Constellations,
    Bounds,
    MilkyWay,
    EquGrid,
    SolarSystem
};

// What the find dialog answered.
struct TFindOutcome
{
    bool Ok = false;
    double JD = 0.0;
    // The dialog loaded the orbit files: compute and show the minor planets.
    bool ComputeMinorPlanets = false;
    int32_t DeepSkyIndex = -1;
    int32_t MinorPlanetIndex = -1;
    int32_t VariableStarIndex = -1;
    // A Sun, Moon, planet or Pluto was found: its layer is shown.
    bool SolarSystemFound = false;
    bool PlutoFound = false;
    double RA = 0.0;
    double Dec = 0.0;
};

// The paint box's cursors of the program's set: empty sky, a star, any
// other object.
inline constexpr int32_t kCursorSky = 5;
inline constexpr int32_t kCursorStar = 6;
inline constexpr int32_t kCursorObject = 13;

// What the pointer over the chart asks of the window (ChartMouseMove).
struct TChartHover
{
    // A drag is in progress, and the chart followed it (the hand cursor):
    // the status bar and the cursor stay as they are.
    bool Dragging = false;
    bool Moved = false;
    // Otherwise the status bar's text and the paint box's cursor number.
    std::string Text;
    int32_t Cursor = kCursorSky;
};

// What the window does after a release on the chart (ChartMouseUp).
enum class TChartRelease : uint8_t
{
    None,
    // The object-information window for DownItem, then ObjectInfoClosed.
    ObjectInfo,
    // The popup menu at the pointer for TargetRA, TargetDec and TargetName.
    Popup
};

// How the automatic identification ended (AutoIdentify).
enum class TIdentifyResult : uint8_t
{
    // Nothing to do: no document, or the star search failed or was cancelled.
    NotStarted,
    // Too few image or catalogue stars: the found stars were cleared.
    TooFewStars,
    NoMatch,
    // Matched, but below the quality the match is trusted at.
    Uncertain,
    Matched
};

// The star atlas window's engine: the chart, the catalogue providers and the
// result of the last field query, the drawn objects and stars, the marks and
// the window's other state. Everything but the widgets, so a query and a
// drawing pass run headless. The window owns it and gives it a view
// (IAtlasView) for its canvas and repaints; everything runs on the GUI
// thread.
//
//   TAtlasEngine engine;
//   engine.View = &window;
//   engine.Create();                 // chart, providers, from the options
//   engine.Resize(1000, 600, 20, 60);
//   engine.CentreOn(83.8, -5.4, 10); // query, draw, paint
class TAtlasEngine
{
public:
    static constexpr int32_t kProviderSlots = 8;
    static constexpr int32_t kRefCount = 70000;
    static constexpr int32_t kObjectRefCount = 1002;
    static constexpr int32_t kStarRefCount = 10001;
    static constexpr int32_t kMaxObjectCount = 1001;
    static constexpr int32_t kMaxStarCount = 10000;
    // The provider slots.
    static constexpr int32_t kSlotDeepSky = 0;
    static constexpr int32_t kSlotBrightStars = 1;
    static constexpr int32_t kSlotCatalog1 = 2;
    static constexpr int32_t kSlotCatalog2 = 3;
    static constexpr int32_t kSlotMinorPlanets = 4;
    static constexpr int32_t kSlotSolarSystem = 5;
    static constexpr int32_t kSlotStarNames = 6;
    static constexpr int32_t kSlotVariableStars = 7;

    // ---- State, in the window's order ----
    std::unique_ptr<TAChart> Chart;
    int32_t DownX = 0, DownY = 0;
    int32_t SelStarX = 0, SelStarY = 0;
    int32_t MosaicCols = 3, MosaicRows = 3;
    TSkyItem DownItem;
    double ZoomStep = 1.0;
    double DownField = 0.0;
    double TargetRA = 0.0, TargetDec = 0.0;
    // Milliseconds of the program's clock (platform::MsClock).
    double SiteHintTime = 0.0;
    double ModeHintTime = 0.0;
    double FrameHintTime = 0.0;
    double FrameAngle = 0.0;
    double MosaicOverlap = 0.1;
    double RotatorDelta = 0.0;
    bool Dragging = false;
    bool DragZooms = false;
    bool ClickOnObject = false;
    bool Downloading = false;
    bool CentreInfoPending = true;
    bool ReportCatalogError = true;
    bool ShowSelStarMark = false;
    bool MosaicVisible = false, RotatorVisible = false, ImagesVisible = false;
    bool HorizonAutoOn = false;
    // Not owned; DocumentClosing keeps them valid.
    TAstroDocument* ManualRefDocument = nullptr;
    TAstroDocument* RefStarsDocument = nullptr;
    TAstroDocument* FieldDocument = nullptr;
    std::unique_ptr<THttpText> Downloader;
    // The rendered chart, 32 bits per pixel.
    std::unique_ptr<vcl::TBitmap> ChartBitmap;
    std::unique_ptr<TImg8> MilkyWay;
    std::string TimeLabelText;
    std::string TargetName;
    // Degrees; TelescopeRA below 0 means none.
    double TelescopeRA = -1.0, TelescopeDec = 0.0;
    int32_t TelescopeTick = 0;
    bool TelescopeOnChart = false;
    double SecondRA = -1.0, SecondDec = 0.0;
    int32_t SecondTick = 0;
    bool SecondOnChart = false;
    int16_t LastCursor = 0;
    // Paint-box pixel of the position mark; MarkX 0 means none.
    int32_t MarkX = 0, MarkY = 0;
    TChartMappedImageList MappedImages;
    std::array<std::unique_ptr<TSkyProvider>, kProviderSlots> Providers;
    // The last query's result; the first entry with a null provider ends it.
    std::vector<TSkyItemRef> Refs;
    int32_t ObjectCount = 0;
    std::vector<TSkyItemRef> ObjectRefs;
    int32_t StarCount = 0;
    std::vector<TSkyItemRef> StarRefs;
    int32_t FrameChoice = 0;

    // ---- The window's side ----
    IAtlasView* View = nullptr;
    TChartLayout Layout;
    // ButDisplay1 and ButDisplay2.
    std::array<TCatalogButton, 2> CatalogButtons;
    // The message label over the chart.
    std::string MessageText;
    bool MessageVisible = false;
    // What the first layer whose table could not be opened tells (the file
    // and where it is looked for); empty when every layer opened. Shown in
    // the message label while no catalogue has more to say.
    std::string OpenFailureText;
    // The field centre of the running download (degrees).
    double DownloadRA = 0.0, DownloadDec = 0.0;
    // The document the right-button turn follows; only compared.
    const TAstroDocument* FollowedDocument = nullptr;

    TAtlasEngine();
    ~TAtlasEngine();
    TAtlasEngine(const TAtlasEngine&) = delete;
    TAtlasEngine& operator=(const TAtlasEngine&) = delete;

    // The window's creation: the translated tables, the chart from the
    // options, the providers, the catalogue buttons, the bitmap, the Milky
    // Way and the initial state.
    void Create();
    // FreeProviders; the engine is then left for the destructor.
    void Destroy();

    // ---- Providers and queries ----
    void CreateProviders();
    void ConfigureProviders();
    void FreeProviders();
    // Opens Provider and keeps the first failure's text.
    void OpenProvider(TSkyProvider& provider);
    // Degrees; Field is the chart's TrueFieldWidth.
    void QueryProviders(double ra, double dec, double field);
    // The completion of the catalogue download (HGetDoneEvent).
    void DownloadDone(THttpText& sender);
    // The window closes: a running download is given up.
    void CancelDownload();

    // ---- Centre, field and orientation ----
    void CentreOn(double ra, double dec, double field);
    void Recentre();
    void Redraw();
    void ZoomOutTo(double field);
    void RedrawIfValid(double value);
    // ButZin (Out false) and ButZout.
    void Zoom(bool out, bool ctrl);
    // ButChartRotPlus (Minus false) and ButChartRotMinus.
    void Turn(bool minus, bool ctrl, bool shift);
    // The right button on a turn button: follow Active's north, or stop.
    void FollowActiveDocument(TAstroDocument* active);
    void SetMirror(bool mirror);
    void MoveMap(double dUp, double dLeft, bool unrotated);
    void StoreDateInOptions();
    // Steps 2 to 5 of the find command after the dialog.
    void FindDone(const TFindOutcome& outcome);
    // A tool-bar switch went up or down.
    void SetLayer(TAtlasLayer layer, bool down);
    // ButDisplay1 (Which 0) or ButDisplay2 (1) went up or down.
    void SetCatalogShown(int32_t which, bool down);
    void ClearMinorPlanets();
    void StampSiteHint();
    // The paint box for the room of the client area; re-queries.
    void Resize(int32_t clientWidth, int32_t clientHeight, int32_t statusBarHeight, int32_t panelHeight);

    // ---- Positions ----
    void ScreenToRaDec(int32_t x, int32_t y, double& ra, double& dec) const;
    bool RaDecToScreen(float ra, float dec, int32_t margin, int32_t& x, int32_t& y) const;
    // The paint-box pixel of the position mark: false when the position does
    // not project; Inside tells whether the pixel lies in the paint box.
    bool MarkPixel(double ra, double dec, int32_t& x, int32_t& y, bool& inside) const;

    // ---- Pointer, identification and status texts (AtlasHitTest.cpp,
    // AtlasMouse.cpp, AtlasIdentify.cpp, AtlasStatusTexts.cpp) ----
    // The object drawn under the paint-box pixel (X, Y), with the name of a
    // bright star beside it appended; Item.RefIndex is its entry of Refs.
    // False when no object is near enough.
    bool ObjectAt(int32_t x, int32_t y, TSkyItem& item) const;
    // The last query's catalogue stars as image stars of an image whose
    // diagonal is ImageDiagonal pixels (for matching them with its stars).
    void CatalogStarsForImage(TStarList& list, double imageDiagonal) const;
    // Copies the drawn objects into Dest, at most MaxCount (and never beyond
    // Dest); the number copied.
    int32_t CollectObjects(std::span<TSkyItem> dest, int32_t maxCount, bool asteroids, bool comets,
                           bool deepSky) const;
    // The square over the first image star of Document that is no reference
    // yet, shown at the next paint.
    void MarkSelectedStar(const TAstroDocument* document);
    // Identifies the stars of Document (the active one; null shows the
    // warning) with the chart's catalogue stars; Ask runs the star search
    // through its dialog, AnyAspect allows any pixel aspect.
    TIdentifyResult AutoIdentify(TAstroDocument* document, bool ask, bool anyAspect);

    // The status bar's texts: a sky position (degrees), the chart's field,
    // the position under the paint-box pixel (X, Y) (the centre for both
    // negative) or at RA, Dec, and an object.
    std::string RaDecText(double ra, double dec) const;
    std::string FieldSizeText() const;
    std::string PositionInfoText(int32_t x, int32_t y) const;
    std::string PositionInfoTextAt(double ra, double dec) const;
    std::string ObjectInfoText(const TSkyItem& item) const;

    // The paint box's mouse. Active is the active document. The window adds
    // the cursors, the information window and the popup menu.
    void ChartMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y,
                        TAstroDocument* active);
    TChartHover ChartMouseMove(int32_t x, int32_t y);
    TChartRelease ChartMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    // A drag that the window cannot finish (it closes or goes) ends here, so
    // that the next press starts a new one.
    void CancelDrag();
    // The provider's item number of DownItem for the information window; -1
    // when its entry lies beyond the reference array.
    int32_t DownItemNumber() const;
    // The information window for DownItem closed (OK or not). Number is the
    // item number read before it opened: while it is up, downloads and other
    // windows' services may fill Refs again.
    void ObjectInfoClosed(bool ok, int32_t number);

    // ---- Documents ----
    TAstroDocument* GetDocument() const { return RefStarsDocument; }
    vcl::TBitmap* GetBitmap() const { return ChartBitmap.get(); }
    // Object is the image object that goes (or the document itself).
    void DocumentClosing(TAstroDocument* document, const void* object);
    // Document's image outline goes onto the chart (a document without
    // calibration counts as none); Rebuild draws the chart again.
    void SetOverlayImage(TAstroDocument* document, bool rebuild);

    // ---- Drawing and printing (AtlasDrawPass.cpp, AtlasPrint.cpp) ----
    // Renders ChartBitmap from Refs and rebuilds ObjectRefs and StarRefs.
    void DrawChart();
    void UpdateTimeLabel();
    void DrawTelescopeMark();
    void DrawSecondMark();
    void DrawReferenceStars();
    // Prints the chart on the job's page.
    void PrintChart(IAtlasPrintJob& job);
    // The symbol scale of an object of magnitude Mag.
    static int32_t ObjectSymbolScale(double mag);

    // ---- Commands and services (AtlasCommands.cpp, AtlasServices.cpp) ----
    // The time-step handler once its button gave the date T (0 for the
    // chart's own date, which recomputes for it): the ephemerides for the
    // new date, the alt-azimuth view kept still, the query again.
    void StepTime(double t);
    // The minor planets and the solar-system bodies for the chart's date.
    void UpdateEphemerides();
    // ButStarUp (Up) and ButStarDown: LumStars within -2..6 and the status
    // text, from the hint of ButStarUp.
    std::string StepStarBrightness(bool up, const std::string& starUpHint);
    // ButObjectsMore (More) and ButObjectsLess: MagOffset and the status text.
    std::string StepObjectDepth(bool more);
    // ButAltazMode went down (On) or up; the horizon and meridian switches
    // may follow (their options; the view updates its buttons).
    void SetAltAzMode(bool on);
    // ButMP went down or up; FromClick when the user pressed it (a failure
    // then goes into a box, else into the message label). False when the
    // orbit files could not be loaded.
    bool MinorPlanetsClick(bool down, bool fromClick);
    // The telescope's mark (degrees; a negative RA hides it): true when the
    // chart was redrawn. Visible tells whether the window is shown.
    bool SetTelescopePosition(double ra, double dec, bool force, bool hideSecond, bool visible);
    // The telescope window's Goto target, the same way without force.
    bool SetSecondPosition(double ra, double dec, bool visible);
    // Turns the chart to Angle (degrees) and centres it on RA, Dec with
    // 0.693 times Size as its field.
    void ShowField(double ra, double dec, double size, double angle);
    // The stars and objects of the last drawing pass; false outside the
    // lists or for a reference without provider.
    bool GetStarItem(int32_t index, TSkyItem& item) const;
    bool GetObjectItem(int32_t index, TSkyItem& item) const;
    // A minor body's motion at JD: arcseconds per minute, position angle in
    // degrees and distance in AU; every output 0 when it is none.
    bool GetObjectMotion(int32_t index, double jd, double& rate, double& angle, double& distance) const;
    // The Aladin Lite field (degrees) of the popup's two items and the SIMBAD
    // radius (degrees) of its target, and the pages opened with them.
    double AladinField(bool plateSolveField) const;
    double SimbadRadius() const;
    void OpenAladin(bool plateSolveField) const;
    void OpenSimbad() const;
    // ButManualClick: the manual identification of Document's stars starts
    // at its first star that is no reference yet (null Document or no such
    // star: a box says why, and false).
    bool StartManualIdentification(TAstroDocument* document);
    // A pending centre identification (IdentifyCentreObject): the status
    // text of the object at the chart's centre, or of the centre itself;
    // false when none was pending.
    bool CentreInfoText(std::string& text);

private:
    // The words for catalogue Which (0 or 1) having no files in Folder,
    // while they are still to be said in this run; empty afterwards.
    std::string MissingCatalogNotice(size_t which, const std::string& folder);
    // Copies ChartBitmap to the paint box through the view.
    void PaintChart();
};

} // namespace ov
