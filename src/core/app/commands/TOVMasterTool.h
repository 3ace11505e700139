#pragma once

namespace ov {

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
};

} // namespace ov
