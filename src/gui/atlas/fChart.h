#pragma once

#include "atlas/IAtlasView.h"
#include "atlas/IFormChartMatch.h"
#include "atlas/TAtlasEngine.h"
#include "base/TickTimer.h"
#include "documents/forms/IFormChart.h"
#include "ui/QKButton.h"
#include "ui/TQKLang.h"
#include "vcl/TCanvas.h"
#include "vcl/TForm.h"
#include "vcl/TLabel.h"
#include "vcl/TMenus.h"
#include "vcl/TPaintBox.h"
#include "vcl/TPanel.h"
#include "vcl/TTimer.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TQtAtlasCanvas;

// "Star atlas": the one atlas window of the program. It shows the chart its
// engine (TAtlasEngine) renders, forwards the tool bar, the paint box and the
// popup menus to it, and serves the documents through IFormChart. It is made
// once (hidden) by the atlas command and shown and hidden by its callers;
// closing only hides it.
//
//   TFormChart* chart = vcl::CreateForm<TFormChart>();   // SetFormChart(chart)
//   chart->CentreOn(83.8, -5.4, 0);
//   chart->Show();
class TFormChart : public vcl::TForm, public IFormChart, public IAtlasView, public IFormChartMatch
{
public:
    explicit TFormChart(QWidget* parent = nullptr);
    ~TFormChart() override;

    TAtlasEngine Engine;

    TQKLang QKLang1{this};
    vcl::TPanel PanelTop{this};
    vcl::TPanel PanelButtons2{&PanelTop};
    vcl::TPanel PanelButtons1{&PanelTop};
    vcl::TPanel PanelButtonsTime{&PanelTop};
    TSMyButton ButDisplay1{&PanelTop};
    TSMyButton ButDisplay2{&PanelTop};
    // PanelButtons2
    TSMyButton ButStarUp{&PanelButtons2};
    TSMyButton ButStarDown{&PanelButtons2};
    TSMyButton ButObjectsMore{&PanelButtons2};
    TSMyButton ButObjectsLess{&PanelButtons2};
    TSMyButton ButZin{&PanelButtons2};
    TSMyButton ButZout{&PanelButtons2};
    TSMyButton ButChartRotPlus{&PanelButtons2};
    TSMyButton ButChartRotMinus{&PanelButtons2};
    TSMyButton ButFlip{&PanelButtons2};
    TSMyButton ButManual{&PanelButtons2};
    TSMyButton ButAuto{&PanelButtons2};
    TSMyButton ButGotoScope{&PanelButtons2};
    TSMyButton ButCameraFrame{&PanelButtons2};
    TSMyButton ButHelp{&PanelButtons2};
    TSMyButton ButImages{&PanelButtons2};
    // PanelButtons1
    TSMyButton ButPref{&PanelButtons1};
    TSMyButton ButViewTime{&PanelButtons1};
    TSMyButton ButFind{&PanelButtons1};
    TSMyButton ButDeep{&PanelButtons1};
    TSMyButton ButSolarSystem{&PanelButtons1};
    TSMyButton ButMP{&PanelButtons1};
    TSMyButton ButLabels{&PanelButtons1};
    TSMyButton ButConstellations{&PanelButtons1};
    TSMyButton ButBounds{&PanelButtons1};
    TSMyButton ButEquGrid{&PanelButtons1};
    TSMyButton ButEcliptic{&PanelButtons1};
    TSMyButton ButMilkyWay{&PanelButtons1};
    // PanelButtonsTime
    TSMyButton ButAltazMode{&PanelButtonsTime};
    TSMyButton ButHorizon{&PanelButtonsTime};
    TSMyButton ButMeridian{&PanelButtonsTime};
    TSMyButton ButTimeSet{&PanelButtonsTime};
    TSMyButton ButTimeNow{&PanelButtonsTime};
    TSMyButton ButMin1{&PanelButtonsTime};
    TSMyButton ButMin2{&PanelButtonsTime};
    TSMyButton ButMin3{&PanelButtonsTime};
    TSMyButton ButHou1{&PanelButtonsTime};
    TSMyButton ButHou2{&PanelButtonsTime};
    TSMyButton ButHou3{&PanelButtonsTime};
    TSMyButton ButDay1{&PanelButtonsTime};
    TSMyButton ButDay2{&PanelButtonsTime};
    TSMyButton ButDay3{&PanelButtonsTime};

    // The chart: a drawn control whose buffer holds the bitmap and the XOR
    // position mark.
    vcl::TPaintBox PBoxCh{this};
    vcl::TLabel LabError{this};
    vcl::TPanel PanelMosaic{this};
    vcl::TPanel PanelRotator{this};
    vcl::TPanel PanelImages{this};
    TSMyButton ButMosaMenu{&PanelMosaic};
    // The status bar.
    vcl::TPanel SBInfo{this};

    vcl::TTimer TimerRotation{this};
    vcl::TTimer TimerMoveRotator{this};
    vcl::TTimer TimerBlink{this};

    // The "Bookmarks" submenu of the chart's popup menu (fChartBookmarks.cpp):
    // "Add bookmark", a line, then the six bookmarks of the atlas options.
    vcl::TMenuItem Bookmarks1{this};
    vcl::TMenuItem BookmarkAdd1{this};
    vcl::TMenuItem BookmarkLine1{this};
    vcl::TMenuItem Bookmark1{this};
    vcl::TMenuItem Bookmark2{this};
    vcl::TMenuItem Bookmark3{this};
    vcl::TMenuItem Bookmark4{this};
    vcl::TMenuItem Bookmark5{this};
    vcl::TMenuItem Bookmark6{this};

    vcl::TPopupMenu PMenuChart{this};
    vcl::TMenuItem ShowCursorImage1{this};
    vcl::TMenuItem TelescopeGoto1{this};
    vcl::TMenuItem Rotator1{this};
    vcl::TMenuItem AngleFromImage1{this};
    vcl::TMenuItem CameraFrame1{this};
    vcl::TMenuItem Print1{this};
    vcl::TMenuItem CenterImage1{this};
    vcl::TMenuItem CenterTelescope1{this};
    vcl::TMenuItem AladinWebSite1{this};
    vcl::TMenuItem AladinWebSiteFov1{this};
    vcl::TPopupMenu PMMosaic{this};
    vcl::TPopupMenu PMRotator{this};
    vcl::TPopupMenu PMImages{this};
    vcl::TMenuItem BlinkOpacity1{this};
    vcl::TMenuItem BlinkColor1{this};
    vcl::TMenuItem BlinkFrequency1{this};
    vcl::TMenuItem CenterHere1{this};
    vcl::TMenuItem SimbadWebSite1{this};
    vcl::TMenuItem Help1{this};

    // ---- The planning panels under the top panel (fChartMosaic.cpp,
    // fChartImages.cpp, fChartRotator.cpp) ----
    vcl::TMenuItem Mosaic1{this};
    vcl::TMenuItem Images1{this};
    vcl::TLabel LabMosaX{&PanelMosaic};
    TSMyButton ButMosaXMinus{&PanelMosaic};
    TSMyButton ButMosaXPlus{&PanelMosaic};
    vcl::TLabel LabMosaY{&PanelMosaic};
    TSMyButton ButMosaYMinus{&PanelMosaic};
    TSMyButton ButMosaYPlus{&PanelMosaic};
    TSMyButton ButMosaRotPlus{&PanelMosaic};
    TSMyButton ButMosaRotMinus{&PanelMosaic};
    vcl::TMenuItem MosaicOverlap1{this};
    vcl::TMenuItem MosaicCopy1{this};
    vcl::TMenuItem MosaicCopy2{this};
    vcl::TMenuItem MosaicCopy3{this};
    vcl::TMenuItem MosaicClose1{this};
    TSMyButton ButImagesLeft{&PanelImages};
    TSMyButton ButImagesRight{&PanelImages};
    TSMyButton ButImagMenu{&PanelImages};
    TSMyButton ButImagesAdd{&PanelImages};
    TSMyButton ButImagesHide{&PanelImages};
    TSMyButton ButImageBlink{&PanelImages};
    vcl::TMenuItem ImagDelete1{this};
    vcl::TMenuItem ImagDeleteAll1{this};
    vcl::TMenuItem ImagOpacity1{this};
    vcl::TMenuItem ImagColor1{this};
    vcl::TMenuItem ImagHelp1{this};
    vcl::TMenuItem ImagClose1{this};
    TSMyButton ButRotatorPlus{&PanelRotator};
    TSMyButton ButRotatorMinus{&PanelRotator};
    TSMyButton ButRotaMenu{&PanelRotator};
    vcl::TLabel LabRota{&PanelRotator};
    vcl::TMenuItem RotatorAngleImage1{this};
    vcl::TMenuItem RotatorAngleNorth1{this};
    vcl::TMenuItem RotatorReverse1{this};
    vcl::TMenuItem RotatorMove1{this};
    vcl::TMenuItem RotatorClose1{this};

    // ---- IFormChart ----
    void PostOverlayImage(TAstroDocument* document) override;
    void DocumentClosing(TAstroDocument* document) override;
    void HideMark() override;
    void ShowMarkAt(double ra, double dec) override;
    void IdentifyCentreObject() override;
    void Recentre() override;
    void CentreOn(double ra, double dec, double field) override;
    void SetOverlayImage(TAstroDocument* document, bool rebuild) override;
    void ZoomOutTo(double field) override;
    bool IsVisible() const override;
    bool IsMinimized() const override;
    void Show() override;
    void RestoreNormal() override;
    void UpdateEphemerides() override;
    void SetTelescopePosition(double ra, double dec, bool forced) override;
    void SetSecondPosition(double ra, double dec) override;
    void ShowField(double ra, double dec, double size, double angle, bool resize) override;
    int32_t GetStarCount() const override;
    bool GetStarItem(int32_t index, TSkyItem& item) const override;
    int32_t GetObjectCount() const override;
    bool GetObjectItem(int32_t index, TSkyItem& item) const override;
    bool GetObjectMotion(int32_t index, double jd, double& rate, double& angle,
                         double& distance) const override;
    double GetDate() const override;
    void SetDate(double jd) override;
    bool ShowMinorPlanets() override;

    // ---- IFormChartMatch (fChartIdentify.cpp) ----
    // ButAuto: identifies the active image's stars on the chart.
    void ButAutoClick(bool askSettings) override;
    TAstroDocument* GetDocument() const override;
    vcl::TBitmap* GetBitmap() override;

    // ---- IAtlasView ----
    IAtlasCanvas& ChartCanvas() override;
    void ApplyLabelFont() override;
    void ChartPlaced() override;
    void PaintChart() override;
    void InvalidateChart() override;
    void MessageLabelChanged() override;
    void CatalogButtonsChanged() override;
    void MinorPlanetButtonChanged() override;
    void SolarSystemButtonChanged() override;
    bool BlinkRunning() const override;
    int BlinkPhase() const override;
    int RotatorFlashPhase() const override;
    std::string StatusText() const override;
    void ShowPositionInfo(double ra, double dec) override;

    // Both catalogue arguments of the engine: the image object is the document.
    void DocumentClosing(TAstroDocument* document, const void* object);
    void Redraw() { Engine.Redraw(); }
    void StampSiteHint() { Engine.StampSiteHint(); }
    void StoreDateInOptions() { Engine.StoreDateInOptions(); }
    void ClearMinorPlanets() { Engine.ClearMinorPlanets(); }

    // ---- Bookmarks (fChartBookmarks.cpp) ----
    void BookmarkAdd1Click();
    // The handler of Bookmark1 .. Bookmark6: the item's Tag is the slot.
    void Bookmark1Click(vcl::TComponent* sender);
    void UpdateBookmarkMenu();
    // The item shows the name of a stored text, enabled, or " -", disabled.
    static void BookmarkMenuCaption(const std::string& text, vcl::TMenuItem& item);

    // ---- Handlers, public for the tests that press them ----
    // A real paint (Sender given) or a copy after a redraw (null).
    void PBoxChPaint(vcl::TComponent* sender);
    void ShowCursorImage1Click();
    void Print1Click();
    void MoveMap(double dUp, double dLeft, bool unrotated) { Engine.MoveMap(dUp, dLeft, unrotated); }
    void ButZinClick(vcl::TComponent* sender);
    void ButFindClick();
    // The atlas options dialog, modally (fChartOptions.cpp).
    void ButPrefClick();
    void ButChartRotPlusClick(vcl::TComponent* sender);
    void ButChartRotMinusMouseDown(vcl::TComponent* sender, vcl::TMouseButton button);
    void ButFlipClick();
    void ButMosaMenuClick(vcl::TComponent* sender);
    void LayerButtonClick(TSMyButton& button, TAtlasLayer layer);
    void PaintTimeButtons();
    // The paint box's mouse (fChartMouse.cpp); the keys send a left press
    // and release at (-999, -999) to skip a star of the manual
    // identification.
    void PBoxChMouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    void PBoxChMouseMove(vcl::TShiftState shift, int32_t x, int32_t y);
    void PBoxChMouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y);
    // Ends a drag the mouse-up will not: the hand cursor goes from the whole
    // program and the chart takes presses again.
    void EndChartDrag();
    void RestoreDragCursor();
    // Places the paint box, the message label and the chart for the room.
    void FormResize();
    // Keys, wheel and the buttons and menu items of the commands
    // (fChartCommands.cpp).
    void FormKeyDown(int32_t& key, vcl::TShiftState shift) override;
    void FormKeyUp(int32_t& key, vcl::TShiftState shift) override;
    // True: the wheel message is handled.
    bool FormMouseWheel(int32_t delta, vcl::TShiftState shift);
    void FormDeactivate();
    void ButHelpClick();
    void ButStarUpClick(vcl::TComponent* sender);
    void ButObjectsMoreClick(vcl::TComponent* sender);
    void ButViewTimeClick(vcl::TComponent* sender);
    void PanelTopResize();
    void ArrangeTopPanel();
    void ButTimeSetClick();
    // A time button pressed at X (its own pixels); ButLabels recomputes for
    // the chart's date.
    void ButMin1MouseDown(vcl::TComponent* sender, int32_t x);
    void ButDisplay1Click();
    void ButDisplay2Click();
    void ButEquGridClick();
    void ButSolarSystemClick();
    // Sender null when a service switches the minor planets on.
    void ButMPClick(vcl::TComponent* sender);
    void ButAltazModeClick();
    void ButManualClick();
    void CenterHere1Click();
    void CenterImage1Click();
    void CenterTelescope1Click();
    void ButGotoScopeClick();
    void TelescopeGoto1Click();
    void AladinWebSite1Click(vcl::TComponent* sender);
    void SimbadWebSite1Click();

    // ---- Mosaic planner (fChartMosaic.cpp) ----
    // All six grid buttons; a null Sender only clamps, redraws and shows the
    // status line.
    void ButMosaXMinusClick(vcl::TComponent* sender);
    // Also "Close" of the mosaic menu.
    void Mosaic1Click();
    void MosaicOverlap1Click();
    // The three copy items.
    void MosaicCopy1Click(vcl::TComponent* sender);

    // ---- Overlaid images (fChartImages.cpp) ----
    // Maps Document's image onto the chart; a box says why not.
    void AddImageToChart(TAstroDocument* document);
    void Images1Click();
    void ButImagesClick();
    void ButImagMenuClick(vcl::TComponent* sender);
    void ButImagesAddClick();
    // ButImagesLeft ("Previous") and ButImagesRight ("Next").
    void ButImagesLeftClick(vcl::TComponent* sender);
    void ButImagesHideClick();
    void ButImageBlinkClick();
    void TimerBlinkTimer();
    void StartBlink();
    void StopBlink();
    void ImagDelete1Click();
    void ImagDeleteAll1Click();
    void ImagOpacity1Click();
    void ImagColor1Click();
    void ImagBlinkOpacity1Click();
    void ImagBlinkColor1Click();
    void ImagBlinkFrequency1Click();
    void ImagClose1Click();
    bool ImagesHidden() const override;

    // ---- Rotator panel (fChartRotator.cpp) ----
    // Also "Close" of the rotator menu.
    void Rotator1Click();
    void ButRotaMenuClick(vcl::TComponent* sender);
    // Both rotator buttons; the timer's repeats press without modifiers.
    void ButRotatorPlusMouseDown(vcl::TComponent* sender, vcl::TShiftState shift);
    void ButRotatorPlusMouseUp();
    void TimerRotationTimer();
    void TimerMoveRotatorTimer();
    void RotatorAngleImage1Click();
    void RotatorAngleNorth1Click();
    void RotatorReverse1Click();
    void RotatorMove1Click();
    void UpdateRotatorLabel();

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void FormCreate() override;
    void FormShow() override;
    void FormClose(vcl::TCloseAction& action) override;
    void FormDestroy() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void BuildControls();
    void WireHandlers();
    // Puts the bookmark items into the chart's popup menu.
    void BuildBookmarkMenu();
    // Lines up the catalogue buttons and the button panels of the top panel.
    void LayoutTopPanel();
    void PlaceErrorLabel();
    // A panel under the top panel is shown (images, mosaic or rotator).
    bool ImagesVisibleAny() const;
    // The image and canvas over the engine's bitmap, made again after the
    // bitmap changed size.
    void RebuildChartCanvas();
    // The handlers of the commands' buttons and menu items.
    void WireCommandHandlers();
    // A one-value prompt for a percentage option (the stars' saturation and
    // halo, the overlaid images' opacities) up to 100 in steps of 5; Caption
    // is translated; false when cancelled.
    bool AskStarPercent(const std::string& caption, int32_t minimum, int32_t& value);
    // The status bar and, held briefly, the main window's status panel.
    void ShowCommandStatus(const std::string& text);
    // The planning panels' controls, menus and timers.
    void BuildPlanningPanels();
    void BuildMosaicPanel();
    void BuildImagesPanel();
    void BuildRotatorPanel();
    // Shows or hides one strip under the top panel (Visible its flag, Item
    // its check mark); showing it closes the other two. The message label
    // then moves below the visible strip.
    void TogglePlanningPanel(bool& visible, vcl::TMenuItem& item, vcl::TPanel& panel);
    // Opens a panel's drop-down menu just below its button. The menu's
    // OnClose restarts the guard against the press that closes it.
    void PopupUnder(vcl::TPopupMenu& menu, const QWidget& button);
    // The blink timer's interval from the atlas option ImagesBlinkTime.
    void ApplyBlinkTime();
    // The colour of an overlay option (RGB order) through the colour dialog.
    bool PickOverlayColor(int32_t& colour);

    QImage chartImage_;
    std::unique_ptr<vcl::TCanvas> chartCanvas_;
    std::unique_ptr<TQtAtlasCanvas> atlasCanvas_;
    const void* chartBitmapPixels_ = nullptr;
    TTickTimer mosaicMenuClosed_;
    TTickTimer imagesMenuClosed_;
    TTickTimer rotatorMenuClosed_;
    // The hand cursor of a drag is shown over the whole screen.
    bool dragCursorShown_ = false;
};

// Lets the atlas command make the window (SetChartMaker).
void InstallChartWindow();
// Frees the atlas window, if made, with the program's other windows.
void ReleaseChartWindow();

} // namespace ov
