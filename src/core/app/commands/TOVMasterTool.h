#pragma once

#include "astrometry/IOVMasterTool.h"
#include "ui/CommandSlot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class IFormChart;
class TAstroDocument;
class TBinaryDownload;
class TPreprocStatistics;

// The tool windows, the star and catalogue tools, guiding and preprocessing
// commands.
class TOVMasterTool : public IOVMasterTool
{
public:
    // --- Docked tool windows (TOVMasterToolWindows.cpp) ---
    // Each acts on the active document (nothing without one): the window of
    // its kind showing that document is shown and unrolled (and, when
    // pinned, the document's tool windows come forward), else a new one is
    // made for it. Statistics always opens a new window.
    static void ShowZoom();
    static void ShowHeader();
    static void Show3D();
    static void ShowHistogram();
    static void ShowHistory();
    static void ShowStatistics();
    // The Stars window: its lock to a document stands for the pin.
    static void ShowStars();

    // --- Star atlas (TOVMasterToolChart.cpp) ---
    // The atlas on RA, Dec (degrees; RA below 0: the active document's
    // target, else the atlas's last centre), with the active document as its
    // overlay. The atlas window, null when it was restored from minimised or
    // could not be made.
    static IFormChart* ShowOnChart(double ra, double dec);

    // --- Stars and catalogues (TOVMasterToolStars.cpp) ---

    // Appends the document's stars that have coordinates to the photometry
    // database window, one line each after a blank line, and scrolls to the
    // end; nothing without the window or without such a star.
    void StarsToTextEditor(TAstroDocument* document) override;
    // Appends one reference star (degrees, magnitude, name cut to 31
    // characters) to the photometry database window.
    void StarToTextEditor(double ra, double dec, double magnitude, const std::string& name) override;
    // The document's stars (null: the active calibrated document) read
    // from the photometry database window, else from the star database
    // file; the count goes to the hint panel.
    void StarsFromDatabase(TAstroDocument* document);
    // The atlas's picture as a new image window; raises "Atlas not opened"
    // without the atlas. The new document, null when it did not open.
    TAstroDocument* ChartToImage();
    // The survey download window, with Download (the main window's) set to
    // write into the temporary folder.
    void SurveyDownload(TBinaryDownload& download);
    // Batch photometry of the preprocessing window's light frames on the
    // active document's stars (the first the target); the result window
    // shows the fluxes.
    void BatchPhotometry();

    // --- Guiding entry points (TOVMasterToolGuiding.cpp) ---
    // For the camera, sequencer, telescope and target windows and scripts;
    // they report failure through their results only.

    // Opens or restores the full-frame autoguide window and asks it to
    // start again; false without the camera window, while the autoguide
    // window runs, or when no autoguide window came up. ProcessMessages
    // lets pending events run in between.
    bool StartAutoguide(bool processMessages);
    // The guiding program guides with the sequencer's settle distance, time
    // and time-out; its result, 0 without the camera window.
    int32_t PHD2Guide() override;
    // True while the guiding program guides; Stopped tells "error" or
    // "stopped" (any case). False without the camera window, Stopped then
    // untouched.
    bool PHD2State(bool& stopped);
    // The guiding program stops capturing; its result, 0 without the camera
    // window.
    int32_t PHD2StopCapture();

    // --- Preprocessing (TOVMasterToolPreprocessing.cpp) ---

    // One preprocessing run in mode 0: Interactive shows the preprocessing
    // window first (the menu command); scripts and plug-ins pass a session
    // text instead. The engine's result: 0 when nothing ran.
    int32_t RunPreprocessing(bool interactive, std::string_view sessionText);
    // A new report with the run's log and statistics (the report owns them
    // from then on); Numbered, or an empty ResultName, captions it with its
    // running number.
    void PreprocessingReport(std::vector<std::string> log, std::unique_ptr<TPreprocStatistics> statistics,
                             bool numbered, const std::string& resultName) override;
    // "Report NN" for report Number when Numbered or unnamed, else
    // "Report - " and the result's file name.
    static std::string PreprocessingReportCaption(int32_t number, bool numbered,
                                                  const std::string& resultName);
    // Shows every report window that still exists, hidden ones included.
    void PreprocessingReports();

private:
    TCommandSlotFill<IOVMasterTool> slot_{this};
};

} // namespace ov
