/*
 * Supplies script source as lines of text: numbered examples cut out of one embedded string, and
 * templates put together from literal lines and the caller's file or folder names. The example
 * reader looks for a marker line and collects what follows up to the next one. Each template
 * builder first writes a header that sets the script variables, then appends the shared file loop
 * that reads them, so variable names in header and loop must agree. Nothing is kept between calls;
 * each builder returns a new vector.
 */
#include "script/ScriptExamples.h"

#include "devicewindows/ScriptLiteral.h"

#include <iterator>

namespace ov {

namespace {

// A number marker must fill its whole line, because the reader compares entire lines, and no
// example line may begin with "---", which would cut the example short there. The raw string ends
// at the first closing parenthesis directly followed by a double quote, so that pair must not
// occur in an example. Backslashes stand for themselves here.
constexpr std::string_view kExamples = R"(---0
' Two exposures of 10 s, at binning 1 and at binning 2
camera.start(10, 1)
camera.wait
image.rename("Hires.fit")
camera.start(10, 2)
camera.wait
image.rename("Lores.fit")
---1
' Where the mount points, then 5 degrees north and 5 degrees east
ra, dec = telescope.radec
print "RA " + str$(ra) + " h   Dec " + str$(dec) + " deg"
telescope.goto(ra + 5 / 15, dec + 5)
telescope.wait
print "Arrived"
---2
' A sequence table as calls of two subroutines
folder = "C:\Images\Sequence\"
n = 0
sub Shot(filter$, seconds)
  n = n + 1
  wheel.filter(filter$)
  wheel.wait
  camera.start(seconds, 1)
  camera.wait
  image.save(folder + "Frame" + str$(n) + "_" + filter$ + ".fit")
endsub
sub Dark(seconds)
  n = n + 1
  camera.startdark(seconds, 1)
  camera.wait
  image.save(folder + "Dark" + str$(n) + ".fit")
endsub
Shot("R", 60)
Shot("G", 60)
Shot("B", 60)
Shot("C", 30)
Dark(60)
Dark(30)
---3
' Squares through a function
function Square(x)
  return x * x
endfunction
for i = 1 to 10
  print i; Square(i)
next
---4
' A text growing in a loop; the output is saved at the end
s = ""
for i = 1 to 20
  s = s + chr$(64 + i)
  print s
next
output.save("Output.txt")
---5
' Input, boxes, folder and file listings
n = inputnumber("How many files?")
message("You asked for " + str$(n) + " files")
folder = getcurrentdir$
print finddir$(folder, "*")
files = findfilesarray(folder, "*.*")
for i = 1 to ubound(files)
  if i > n then exit
  print files(i)
next
---6
' Reading a text file and printing its lines
text = opentext$("Notes.txt")
lines = count(text)
print "Lines: "; lines
for i = 1 to lines
  print text{i}
next
print "Time " + time$ + "   Date " + date$
print format$(pi * 1000, "#,##0.000")
---7
' Supernova search: an image of every target of the telescope window's list
for i = 1 to telescope.list.count
  telescope.list.goto(i)
  telescope.wait
  camera.start(30, 2)
  camera.wait
  image.save("SN_" + telescope.list.name$(i) + ".fit")
next
---8
' Asteroid search: two passes over three fields by GOTO
names = {"FieldA", "FieldB", "FieldC"}
ra = {10.5, 10.6, 10.7}
dec = {12, 12, 12}
for pass = 1 to 2
  for i = 1 to 3
    telescope.goto(ra(i), dec(i))
    telescope.wait
    camera.start(60, 2)
    camera.wait
    image.rename(names(i) + "_" + str$(pass) + ".fit")
  next
next
---9
' Asteroid search: the same fields reached with telescope pulses
names = {"FieldA", "FieldB", "FieldC"}
for pass = 1 to 2
  for i = 1 to 3
    if i > 1 then telescope.pulse("E", 20)
    telescope.wait
    camera.start(60, 2)
    camera.wait
    image.rename(names(i) + "_" + str$(pass) + ".fit")
  next
  telescope.pulse("W", 40)
next
---10
' A 2 x 2 mosaic by GOTO
ra0, dec0 = telescope.radec
step = 0.5
for y = 0 to 1
  for x = 0 to 1
    telescope.goto(ra0 + x * step / 15, dec0 + y * step)
    telescope.wait
    camera.start(30, 1)
    camera.wait
  next
next
---11
' An N x N mosaic by GOTO
n = inputnumber("Mosaic size N")
ra0, dec0 = telescope.radec
step = 0.5
for y = 0 to n - 1
  for x = 0 to n - 1
    telescope.goto(ra0 + x * step / 15, dec0 + y * step)
    telescope.wait
    camera.start(30, 1)
    camera.wait
  next
next
---12
' An N x N mosaic by pulses along a snake-like path
n = inputnumber("Mosaic size N")
for y = 1 to n
  for x = 1 to n
    camera.start(30, 1)
    camera.wait
    if x < n then
      if y mod 2 = 1 then telescope.pulse("E", 10) else telescope.pulse("W", 10)
      telescope.wait
    endif
  next
  telescope.pulse("N", 10)
  telescope.wait
next
---13
' Arrays: a tuple and a DIM'ed array printed by one subroutine
sub Show(a)
  for i = 1 to ubound(a)
    print i; a(i)
  next
endsub
dim t = {"Vega", "Deneb", "Altair"}
dim b(5)
for i = 1 to 5
  b(i) = i * i
next
Show(t)
Show(b)
---
)";

// The body every template ends with: a loop over the files and the routine
// the user fills in. Its second line is the one the "Selected images 2"
// template replaces.
const char* const kFileLoopLines[] = {
    "For i = 1 To UBound(files)",
    "  ProcessFile(folder + files(i))",
    "Next i",
    "",
    "Sub ProcessFile(filename)",
    "   Image.Open(filename)",
    "   'Insert here your commands",
    "   Pause(0.5)",
    "   'filename = FilePrefix(filename, \"P_\")",
    "   'Image.Save(filename)",
    "   Image.Close",
    "End Sub",
};

// Appends behind whatever the caller has put in lines. The loop reads the script variables files
// and, in its second line, folder, so the header must set both or that line must be replaced.
void AddFileLoop(std::vector<std::string>& lines)
{
    for (const char* line : kFileLoopLines)
        lines.emplace_back(line);
}

// Keeps the final slash, because the loop joins folder and file name with nothing between them:
// "/data/a.fit" gives "/data/". A name without a slash gives an empty folder.
std::string FolderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// The counterpart of FolderOf: both results joined give the original path again. A path ending in
// a slash gives an empty name.
std::string NameOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

} // namespace

// The view refers to static storage, so it stays valid for the whole run.
std::string_view ScriptExamplesText()
{
    return kExamples;
}

std::vector<std::string> ScriptExampleLines(std::string_view examples, int32_t n)
{
    // Compared with the whole line below, so the marker for 1 does not match the line "---13".
    const std::string marker = "---" + std::to_string(n);
    std::vector<std::string> lines;
    bool inside = false;
    for (size_t start = 0; start < examples.size();) {
        size_t end = examples.find('\n', start);
        if (end == std::string_view::npos) end = examples.size();
        std::string_view line = examples.substr(start, end - start);
        // Takes off the CR of a CR LF break; otherwise the marker comparison would fail on such
        // text and the CR would end up in the returned lines.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // When the last line has no newline, end is the text's size and start lands one past it,
        // which still ends the loop.
        start = end + 1;
        if (inside) {
            if (line.starts_with("---")) break;
            lines.emplace_back(line);
        } else if (line == marker) {
            inside = true;
        }
    }
    return lines;
}

// The files must share one folder: it is taken from the first path, and the others contribute just
// their names. For "/d/a.fit" and "/d/b.fit" the header sets folder to "/d/", dimensions files to
// 2 and fills files(1) and files(2) with the bare names.
std::vector<std::string> ScriptTemplateSelectedImages1(const std::vector<std::string>& files)
{
    std::vector<std::string> lines;
    // Names go in as expressions: a quote in a name must not end the string.
    lines.push_back("folder = " + ScriptStringExpression(files.empty() ? std::string() : FolderOf(files[0])));
    lines.push_back("Dim files(" + std::to_string(files.size()) + ")");
    // The file loop counts from 1 to UBound(files), hence the index i + 1.
    for (size_t i = 0; i < files.size(); ++i)
        lines.push_back("files(" + std::to_string(i + 1) + ") = " + ScriptStringExpression(NameOf(files[i])));
    lines.emplace_back();
    AddFileLoop(lines);
    return lines;
}

std::vector<std::string> ScriptTemplateSelectedImages2()
{
    std::vector<std::string> lines = {"initialFolder = \"\"", "files = SelectFiles(initialFolder, \"*.fit\")",
                                      "' files will be selected everytime the script is executed", ""};
    AddFileLoop(lines);
    // The selected files are used without a folder, and this header defines none, so the loop's
    // second line must not mention it. The header has 4 lines and the loop 12, so the index is 16
    // - 12 + 1 = 5, one past the "For" line at 4.
    lines[lines.size() - std::size(kFileLoopLines) + 1] = "  ProcessFile(files(i))";
    return lines;
}

std::vector<std::string> ScriptTemplateSelectedFolder1(const std::string& folder)
{
    std::string withSeparator = folder;
    // The loop needs the separator to join folder and name: "/data" becomes "/data/", "/data/"
    // stays as it is, and an empty folder becomes "/". The empty test comes first because back()
    // on an empty string is undefined.
    if (withSeparator.empty() || withSeparator.back() != '/') withSeparator += '/';
    std::vector<std::string> lines = {"folder = " + ScriptStringExpression(withSeparator), "",
                                      "files = FindFilesArray(folder, \"*.fit\")", ""};
    AddFileLoop(lines);
    return lines;
}

// Takes no argument because the script itself asks for the folder on each run. The header sets
// both folder and files, so the loop goes in unchanged.
std::vector<std::string> ScriptTemplateSelectedFolder2()
{
    std::vector<std::string> lines = {"initialFolder = \"\"",
                                      "folder = SelectDir(initialFolder, \"Select a folder\")",
                                      "' folder will be selected everytime the script is executed",
                                      "files = FindFilesArray(folder, \"*.fit\")", ""};
    AddFileLoop(lines);
    return lines;
}

} // namespace ov
