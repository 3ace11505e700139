#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov {

class TATargetList;

// What the generated script visits and where its coordinates come from:
// fixed objects are written into the script as a table, variable objects are
// read from the target list when the script runs; fixed coordinates are the
// positions known now, dynamic ones are computed by the script.
enum TTargetScriptMode : uint8_t
{
    tsmFixed = 1,      // the table, with the positions of now (moving targets computed now)
    tsmDynamic = 2,    // the table of names, positioned by the script
    tsmVarFixed = 3,   // the list as it stands when the script runs
    tsmVarDynamic = 4, // the same, its moving targets recomputed first
};

struct TTargetScriptChoice
{
    TTargetScriptMode Mode = tsmFixed;
    // Keep the plate-solve centring after each slew.
    bool Center = false;
    // Skip targets standing below MinAltitude (degrees) when their turn comes.
    bool SkipBelow = false;
    int32_t MinAltitude = 10;
};

// The position of a target now, from its name: RA in hours and Dec in
// degrees; false when it cannot be computed.
using TTargetResolver = std::function<bool(const std::string& name, double& raHours, double& dec)>;

// A script of the program's script language that visits every target of
// List: it slews there, centres by plate solving when asked, checks the
// altitude when asked, and runs and saves a sequence named after the target.
// In mode tsmFixed the positions of the moving targets are computed by
// Resolve and stored in the list; when one cannot be computed the result is
// false, Lines is empty and Unresolved holds that target's name.
//
//   std::vector<std::string> lines;
//   std::string missing;
//   if (!WriteTargetScript(list, choice, resolve, lines, missing)) report(missing);
bool WriteTargetScript(TATargetList& list, const TTargetScriptChoice& choice, const TTargetResolver& resolve,
                       std::vector<std::string>& lines, std::string& unresolved);

// The object table of mode tsmFixed ("name | coordinates" texts) and the
// loop that reads it; false as WriteTargetScript. Appends to Lines.
bool WriteObjectsWithOrbits(TATargetList& list, const TTargetResolver& resolve,
                            std::vector<std::string>& lines, std::string& unresolved);
// The object table of mode tsmDynamic (names, the stored coordinates as a
// comment) and the loop that positions them. Appends to Lines.
void WriteObjects(const TATargetList& list, std::vector<std::string>& lines);

// The index of the first line at or after From that holds Text (letter case
// counting); -1 when none does.
int32_t IndexOfLineWith(const std::vector<std::string>& lines, const std::string& text, size_t from = 0);

} // namespace ov
