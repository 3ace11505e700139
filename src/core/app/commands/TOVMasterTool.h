#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

class IFormChart;
class TPreprocStatistics;

// The tool windows, the star and catalogue tools, guiding and preprocessing
// commands.
class TOVMasterTool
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

    // --- Star atlas (TOVMasterToolChart.cpp) ---
    // The atlas on RA, Dec (degrees; RA below 0: the active document's
    // target, else the atlas's last centre), with the active document as its
    // overlay. The atlas window, null when it was restored from minimised or
    // could not be made.
    static IFormChart* ShowOnChart(double ra, double dec);

    // --- Preprocessing ---

    // One preprocessing run in mode 0: Interactive shows the preprocessing
    // window first (the menu command); scripts and plug-ins pass a session
    // text instead. The engine's result: 0 when nothing ran.
    int32_t RunPreprocessing(bool interactive, std::string_view sessionText);
    // A new report with the run's log and statistics (the report owns them
    // from then on); Numbered, or an empty ResultName, captions it with its
    // running number.
    void PreprocessingReport(std::vector<std::string> log, std::unique_ptr<TPreprocStatistics> statistics,
                             bool numbered, const std::string& resultName);
};

} // namespace ov
