/*
 * Runs one script from the command line without windows. The "--" switches are first taken off the
 * parameters, then HeadlessMain checks what is left, turns the switches into script permissions,
 * loads the user's options and hands the file to RunHeadlessScript. Permissions, the shutdown
 * permit and the headless flag are program-wide state, so they are set before the run and put back
 * after it.
 */
#include "script/HeadlessRun.h"

#include "app/commands/TOVMaster.h"
#include "app/headless/HeadlessDesk.h"
#include "base/options/ProgramFolders.h"
#include "base/options/TAutosaver.h"
#include "base/options/TOVOptions.h"
#include "platform/Shutdown.h"
#include "script/BuiltinRegistry.h"
#include "script/HeadlessScript.h"
#include "script/ImageScriptSupport.h"

#include <ostream>

namespace ov {

TRunSwitches TakeRunSwitches(std::vector<std::string>& parameters)
{
    TRunSwitches switches;
    std::vector<std::string> rest;
    for (std::string& p : parameters) {
        // Tested at every position, so a script file whose name begins with "--" is taken for a
        // switch. "-script", with one dash, stays in the list.
        if (!p.starts_with("--")) {
            rest.push_back(std::move(p));
            continue;
        }
        if (p == "--headless")
            switches.Headless = true;
        else if (p == "--allow-exec")
            switches.AllowExec = true;
        else if (p == "--allow-net")
            switches.AllowNet = true;
        else if (p == "--allow-shutdown")
            switches.AllowShutdown = true;
        else
            switches.Unknown.push_back(std::move(p));
    }
    parameters = std::move(rest);
    return switches;
}

int HeadlessMain(const TRunSwitches& switches, const std::vector<std::string>& parameters, std::istream& in,
                 std::ostream& out, std::ostream& err, const std::atomic<bool>& stop)
{
    // Comes before any global state is touched, so this return has nothing to restore.
    if (!switches.Unknown.empty() || parameters.size() != 2 || parameters[0] != "-script") {
        err << "Usage: orvetica --headless [--allow-exec] [--allow-net] [--allow-shutdown] -script <file>"
            << std::endl;
        return 2;
    }
    const uint32_t saved = ScriptPermissions();
    // Assigned, not added: a class without its switch loses its permission even if it was set
    // before.
    ScriptPermissions() = (switches.AllowExec ? bcPrograms : 0u) | (switches.AllowNet ? bcNetwork : 0u) |
                          (switches.AllowShutdown ? bcShutdown : 0u);
    // The options and control states of a windowed start: a script drives
    // the devices the user chose, not the simulators of the defaults.
    GlobalAutosaver.LoadFromConfig(ProductFolderName, AutosaverFileName);
    GlobalOptions.InitRuntime();
    GlobalOptions.LoadFromIni();
    // The switch is the run's only permission to shut the computer down.
    const bool shutdownPermitted = platform::GetShutdownPermitted();
    platform::SetShutdownPermitted(switches.AllowShutdown);
    InitializeCommands();
    ScriptRunsHeadless() = true;
    int result = 0;
    {
        // The inner block ends the desk's life before the headless flag is cleared and the
        // commands are finalized.
        const THeadlessDesk desk;
        result = RunHeadlessScript(parameters[1], in, out, err, stop);
    }
    ScriptRunsHeadless() = false;
    FinalizeCommands();
    ScriptPermissions() = saved;
    platform::SetShutdownPermitted(shutdownPermitted);
    return result;
}

} // namespace ov
