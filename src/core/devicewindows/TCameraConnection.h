#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TACamera;
class TExposureEngine;
struct TCameraShared;

// The camera window's driver lists and the connection of its main and guide
// cameras (the two SETUP buttons), with the choice between a worker thread
// and direct operation. Texts go to the engine's status line; boxes through
// the program's message boxes.
//
//   TCameraConnection connection(mainCamera, guideCamera, shared, engine);
//   connection.FillDriverLists();
//   connection.MainIndex = 0;            // "SIMULATOR"
//   connection.SetupMain(true);
class TCameraConnection
{
public:
    static constexpr const char* kSimulatorEntry = "SIMULATOR";

    TCameraConnection(TACamera& mainCamera, TACamera& guideCamera, std::shared_ptr<TCameraShared> shared,
                      TExposureEngine& engine);

    // The lists as shown: the in-process plug-ins ("SIMULATOR" first), then
    // those the plug-in host runs; the counts of in-process entries.
    std::vector<std::string> MainList;
    std::vector<std::string> GuideList;
    int32_t MainListCount = 0;
    int32_t GuideListCount = 0;
    // The selected entries.
    int32_t MainIndex = 0;
    int32_t GuideIndex = 0;
    // The window caption: the main driver's title once connected.
    std::string Caption = "Camera control";
    // The guide camera came from a legacy plug-in.
    bool LegacyGuidePlugin = false;
    // Told after every change of connection, to enable the controls.
    std::function<void()> OnControls;

    // Both lists from the program folder, each at its stored index (clamped).
    void FillDriverLists();
    // The main SETUP: loads the selected driver when it changed, shows its
    // dialog (none when called without a sender, as scripts do) and reads
    // whether the camera is OK. Ignored while a focus or guide window is
    // open or the camera is busy. HostedVariant loads an in-process entry's
    // plug-in in the plug-in host instead.
    void SetupMain(bool withSender, bool hostedVariant = false);
    // A focus, guide, autofocus or centring window is open or the main
    // camera is busy: its SETUP does nothing, not even the connect-all dialog.
    bool MainSetupBlocked() const;
    // The guide SETUP.
    void SetupGuide(bool withSender);
    // Worker thread or direct mode for each camera, by the options, and the
    // driver lock.
    void ChooseCameraThreading();
    void ChooseGuiderThreading();
    bool DriverLockNeeded() const;
    // Both lists select the same entry.
    bool SameEntry() const;
    void ShowConnected(bool threaded);

    // The file name of a list entry for a role ('d' main, 'g' guide).
    std::string PluginFileName(char role, const std::vector<std::string>& list, int32_t index,
                               int32_t inProcessCount) const;
    // Plug-ins of the first generation, which need one throw-away exposure.
    static bool IsLegacyPlugin(const std::string& fileName);

private:
    void FinishMain(bool ok, bool newDriver);

    TACamera& main_;
    TACamera& guide_;
    std::shared_ptr<TCameraShared> shared_;
    TExposureEngine& engine_;
    // The drivers loaded and found OK; "<error>" after a driver said not OK,
    // so that the next SETUP loads it again.
    std::string mainLoaded_;
    std::string guideLoaded_;
};

} // namespace ov
