/*
 * Answers device requests from sets of device names and logs them as text for a test to compare.
 * The connect methods go through Connect, which consults Failing and remembers successes in
 * connected_; the show methods go through Show, which answers from that memory. The order of calls
 * therefore matters: a window shows successfully only after its device has connected through this
 * object.
 */
#pragma once

#include "devicewindows/IDeviceBridge.h"

#include <set>
#include <string>
#include <vector>

namespace ov::test {

// A device bridge that writes down what it is asked, one line per call:
// "connect Telescope", "show Dome", "messages"; the cover and the dome add
// their arguments ("connect Dome 1 0 0 ''"). A connect succeeds unless its
// device is in Failing; a connected main camera stays connected.
class TRecordingDeviceBridge : public IDeviceBridge
{
public:
    std::vector<std::string> Calls;
    std::set<std::string> Failing;
    bool CameraConnected = false;

    bool CameraIsConnected() override { return CameraConnected; }
    bool CameraConnect(const std::string& name) override
    {
        const bool ok = Connect("Camera '" + name + "'", "Camera");
        // Once true, the flag is not cleared here. With CameraConnected already set and "Camera"
        // in Failing, the attempt is logged and the method still returns true.
        CameraConnected = CameraConnected || ok;
        return CameraConnected;
    }
    bool GuiderConnect(const std::string& name) override
    {
        return Connect("Guider '" + name + "'", "Guider");
    }
    bool FilterWheelConnect() override { return Connect("FilterWheel"); }
    bool FilterWheelShowWindow() override { return Show("FilterWheel"); }
    bool TelescopeConnect() override { return Connect("Telescope"); }
    bool TelescopeShowWindow() override { return Show("Telescope"); }
    bool ConnectFocuser() override { return Connect("Focuser"); }
    bool FocuserShowWindow() override { return Show("Focuser"); }
    bool Focuser2Connect() override { return Connect("Focuser2"); }
    bool Focuser2ShowWindow() override { return Show("Focuser2"); }
    bool RotatorConnect() override { return Connect("Rotator"); }
    bool RotatorShowWindow() override { return Show("Rotator"); }
    bool Switch1Connect() override { return Connect("Switch1"); }
    bool Switch1ShowWindow() override { return Show("Switch1"); }
    bool Switch2Connect() override { return Connect("Switch2"); }
    bool Switch2ShowWindow() override { return Show("Switch2"); }
    bool SafetyMonitorConnect() override { return Connect("SafetyMonitor"); }
    bool SafetyMonitorShowWindow() override { return Show("SafetyMonitor"); }
    bool WeatherConnect() override { return Connect("Weather"); }
    bool WeatherShowWindow() override { return Show("Weather"); }
    bool CoverConnect(bool useOptionsKind, bool chooseAnew, bool simulator, const std::string& name) override
    {
        // The logged text carries the arguments, while the plain name "Cover" is the key. One
        // entry in Failing thus covers every combination of arguments.
        return Connect("Cover" + Arguments(useOptionsKind, chooseAnew, simulator, name), "Cover");
    }
    bool CoverShowWindow() override { return Show("Cover"); }
    bool DomeConnect(bool useOptionsKind, bool chooseAnew, bool simulator, const std::string& name) override
    {
        return Connect("Dome" + Arguments(useOptionsKind, chooseAnew, simulator, name), "Dome");
    }
    bool DomeShowWindow() override { return Show("Dome"); }
    void ProcessMessages() override { Calls.push_back("messages"); }

    // The calls other than "messages", in order.
    std::vector<std::string> DeviceCalls() const
    {
        // Works on a copy, so Calls keeps its "messages" lines and a test may look at both.
        std::vector<std::string> calls;
        for (const std::string& call : Calls)
            if (call != "messages") calls.push_back(call);
        return calls;
    }

private:
    // An empty device means that the call text is itself the key, as for "Telescope". Callers that
    // add a name or arguments to the text must pass the key separately, or Failing and Show would
    // not match it.
    bool Connect(const std::string& call, const std::string& device = {})
    {
        Calls.push_back("connect " + call);
        const bool ok = Failing.count(device.empty() ? call : device) == 0;
        // A later failed connect does not erase the key, so Show goes on succeeding after an
        // earlier success.
        if (ok) connected_.insert(device.empty() ? call : device);
        return ok;
    }
    bool Show(const std::string& device)
    {
        Calls.push_back("show " + device);
        // The request is logged whether or not it succeeds.
        return connected_.count(device) != 0;
    }
    static std::string Arguments(bool useOptionsKind, bool chooseAnew, bool simulator,
                                 const std::string& name)
    {
        // The leading space separates the arguments from the device name: true, false, false and
        // an empty name give " 1 0 0 ''", logged as "connect Dome 1 0 0 ''".
        return std::string(" ") + (useOptionsKind ? "1" : "0") + (chooseAnew ? " 1" : " 0") +
               (simulator ? " 1" : " 0") + " '" + name + "'";
    }

    std::set<std::string> connected_;
};

} // namespace ov::test
