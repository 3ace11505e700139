#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

namespace ov {

// The switches of a run without windows, taken off the command line before
// anything else reads it.
struct TRunSwitches
{
    bool Headless = false;
    bool AllowExec = false;
    bool AllowNet = false;
    bool AllowShutdown = false;
    // A "--" switch nobody knows.
    std::vector<std::string> Unknown;
};

// Removes every parameter beginning with "--" from Parameters and reads it.
TRunSwitches TakeRunSwitches(std::vector<std::string>& parameters);

// The run of "orvetica --headless -script <file>": Parameters are what is
// left after TakeRunSwitches. Exactly "-script" and one file runs the script
// (see RunHeadlessScript) with the permissions the switches give; anything
// else writes a usage line to Err and gives 2. No instance lock is taken and
// no endpoint opened.
int HeadlessMain(const TRunSwitches& switches, const std::vector<std::string>& parameters, std::istream& in,
                 std::ostream& out, std::ostream& err, const std::atomic<bool>& stop);

} // namespace ov
