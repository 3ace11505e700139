#include "devicewindows/TargetScript.h"

#include "base/SexagesimalTexts.h"
#include "devices/TATargetList.h"
#include "devicewindows/ScriptLiteral.h"
#include "vcl/Format.h"

#include <string_view>

namespace ov {

namespace {

// The blocks the scripts are made of, one script line per text line, blanks
// and empty lines included. The person edits the result in the script
// window, so the blocks carry the hints that make it easy to adapt.

// The loop over the table of "name | coordinates" texts.
constexpr std::string_view kTXFixed = R"(dir = SelectDir("", "Select a folder for saving the sequence")
if dir = "" then Script.Stop

if Sequencer.Active Then
  print "Sequencer already running"
  script.Stop
end if

for i = 1 To UBound(objects)
  name = StringToFilename(objects(i))
  ra,de = StringToRaDec(objects(i))
  print name ; " | " ; RaToString(ra) ; DecToString(de)
  DoTelescope(ra, de)
  DoSequencer(name)
next i)";

// The loop over the table of names, each positioned when its turn comes.
constexpr std::string_view kTXDynamic = R"(dir = SelectDir("", "Select a folder for saving the sequence")
if dir = "" then Script.Stop

if Sequencer.Active Then
  print "Sequencer already running"
  script.Stop
end if

Atlas.OpenMinorPlanets
for i = 1 To UBound(objects)
  name = objects(i)
  ra,de = ObjectCoordinates(name)
  if ra < 0 then
     print "Cannot find object:" ; name
     continue
  end if
  print name ; " > " ; RaToString(ra) ; DecToString(de)
  DoTelescope(ra, de)
  DoSequencer(name)
next i)";

// The loop over the target list as it stands when the script runs.
constexpr std::string_view kTXVariable = R"(dir = SelectDir("", "Select a folder for saving the sequence")
if dir = "" then Script.Stop

if Sequencer.Active Then
  print "Sequencer already running"
  script.Stop
end if

TargetList.Sort  'remove if not needed

for i = 1 To TargetList.Count
  TargetList.UpdateDynamic(i)
  name = TargetList.Name(i)
  ra,de = TargetList.RaDec(i)
  print name ; " : " ; RaToString(ra) ; DecToString(de)
  DoTelescope(ra, de)
  DoSequencer(name)
next i)";

// The end of the main part and the two subroutines every script calls.
constexpr std::string_view kTXSubs = R"(
print "Completed !"
end  '-------------------- End of script --------------------

sub DoTelescope(ra, de)
  Telescope.Goto(ra ,de)
  Telescope.Wait
  Telescope.AutoCenter
  if not Telescope.AutoCenterOK then print "Plate solve failed"
end sub

sub DoSequencer(name)
  Sequencer.NewWindow(false)
  ' Sequence.Open(... your favourite setup ...)
  ' or build it at runtime:
  '   Sequencer.Reset
  '   Sequencer.Add("R", 10, 60.0, 2)
  '   Sequencer.Add("G", 10, 60.0, 2)
  Sequencer.Autosave(name, dir)
  Sequencer.Start
  Sequencer.WaitAll
end sub)";

// The altitude test of the loops that skip low targets.
constexpr std::string_view kTXAlt = R"(
function CheckAltitude(name, ra, de)
  lon = Observatory.Longitude
  lat = Observatory.Latitude
  azi,alt = EquatToAltaz(ra, de, lon, lat)
  if alt < MinAltitude then
     print name ; "too low, altitude =" ; Round(alt) ; "°"
     return false
  end if
  return true
end function)";

void AppendBlock(std::vector<std::string>& lines, std::string_view block)
{
    size_t start = 0;
    while (true) {
        const size_t end = block.find('\n', start);
        lines.emplace_back(block.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

std::string TableHead(const TATargetList& list)
{
    return "dim objects(" + std::to_string(list.Count()) + ")";
}

// Names come from list files and the clipboard: a quote or a line break in
// one stays inside its string and keeps the entry on its own line.
std::string TableEntry(int32_t index, const std::string& text)
{
    return "objects(" + std::to_string(index + 1) + ") = " + ScriptStringExpression(text);
}

void EraseLine(std::vector<std::string>& lines, int32_t index)
{
    lines.erase(lines.begin() + index);
}

void InsertLine(std::vector<std::string>& lines, int32_t index, std::string line)
{
    lines.insert(lines.begin() + index, std::move(line));
}

} // namespace

int32_t IndexOfLineWith(const std::vector<std::string>& lines, const std::string& text, size_t from)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return static_cast<int32_t>(i);
    return -1;
}

bool WriteObjectsWithOrbits(TATargetList& list, const TTargetResolver& resolve,
                            std::vector<std::string>& lines, std::string& unresolved)
{
    lines.push_back(TableHead(list));
    for (int32_t i = 0; i < list.Count(); ++i) {
        TATargetItem& item = *list.GetItem(i);
        if (item.IsDynamic()) {
            // A failed computation leaves the stored position as it was.
            double ra = 0.0, dec = 0.0;
            if (!resolve || !resolve(item.Name, ra, dec)) {
                unresolved = item.Name;
                lines.clear();
                return false;
            }
            item.RA = ra;
            item.Dec = dec;
        }
        lines.push_back(TableEntry(i, item.Name + " | " + RADecToText(item.RA * 15.0, item.Dec)));
    }
    AppendBlock(lines, kTXFixed);
    return true;
}

void WriteObjects(const TATargetList& list, std::vector<std::string>& lines)
{
    lines.push_back(TableHead(list));
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TATargetItem& item = *list.GetItem(i);
        // The script language reads what follows the quote mark as a comment.
        lines.push_back(vcl::Format("%-28s", {TableEntry(i, item.Name)}) + "  ' " +
                        RADecToTextShort(item.RA * 15.0, item.Dec));
    }
    AppendBlock(lines, kTXDynamic);
}

bool WriteTargetScript(TATargetList& list, const TTargetScriptChoice& choice, const TTargetResolver& resolve,
                       std::vector<std::string>& lines, std::string& unresolved)
{
    lines.clear();
    unresolved.clear();
    switch (choice.Mode) {
    case tsmFixed:
        if (!WriteObjectsWithOrbits(list, resolve, lines, unresolved)) return false;
        break;
    case tsmDynamic:
        WriteObjects(list, lines);
        break;
    case tsmVarFixed:
        AppendBlock(lines, kTXVariable);
        // The list is taken as it stands: no recomputation per target.
        if (const int32_t at = IndexOfLineWith(lines, ".UpdateDynamic"); at >= 0) EraseLine(lines, at);
        break;
    case tsmVarDynamic:
        AppendBlock(lines, kTXVariable);
        if (const int32_t at = IndexOfLineWith(lines, "TargetList.Sort"); at >= 0)
            InsertLine(lines, at, "TargetList.UpdateDynamic");
        break;
    }
    if (lines.empty()) return false;

    // The table of the fixed modes holds target names, which are data: the
    // edits below look for their lines in the script's code only.
    const size_t code = (choice.Mode == tsmFixed || choice.Mode == tsmDynamic) ? 1 + list.Count() : 0;
    AppendBlock(lines, kTXSubs);
    if (!choice.Center) {
        if (const int32_t at = IndexOfLineWith(lines, ".AutoCenter", code); at >= 0) {
            EraseLine(lines, at);
            if (static_cast<size_t>(at) < lines.size()) EraseLine(lines, at);
        }
    }
    if (choice.SkipBelow) {
        if (const int32_t at = IndexOfLineWith(lines, "DoTelescope(", code); at >= 0)
            InsertLine(lines, at, "  if not CheckAltitude(name, ra, de) then continue");
        InsertLine(lines, 0, "MinAltitude = " + std::to_string(choice.MinAltitude));
        AppendBlock(lines, kTXAlt);
    }
    return true;
}

} // namespace ov
