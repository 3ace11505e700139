/*
 * Gives documents their names, serial numbers and captions, and estimates their memory. Default
 * and duplicate names draw on counters and a list shared by all documents through AstroDocUnit, so
 * a number taken by one document affects the next. Each method that changes FilePath refreshes the
 * caption afterwards, and the two setters also announce the rename. All but SetFilePath keep the
 * folder part of the path.
 */
#include "documents/uAstroDoc.h"

#include "base/FileNameHelpers.h"
#include "ui/Translate.h"
#include "vcl/Format.h"
#include "vcl/Utf8.h"

#include <algorithm>

namespace ov {

namespace {

constexpr int32_t kNameKinds = 10;
// Whether the prefix of a kind passes through the translation: the frame
// kinds keep the names observers use.
struct TDefaultName
{
    std::string_view Prefix;
    bool Translated;
};
// The kind is the index into this table and also into NameCounters, so the order of the rows is
// fixed: kind 5 gives "Mask" with its own counter.
constexpr std::array<TDefaultName, kNameKinds> kDefaultNames = {{
    {"NoName", true},
    {"Dark", false},
    {"Flat", false},
    {"FDark", false},
    {"Bias", false},
    {"Mask", true},
    {"Preprocessing", true},
    {"Mosaic", true},
    {"Trichromy", true},
    {"LRGB", true},
}};

constexpr int32_t kDuplicateTries = 100;

// 1-based character position of the first C in Text, 0 when absent.
size_t FirstCharPos(std::string_view text, char c)
{
    const size_t at = text.find(c);
    // Counts characters, not bytes: in "é.fit" the dot is at byte 2 but the result is 2 because é
    // is one character and positions start at 1.
    return at == std::string_view::npos ? 0 : Utf8Length(text.substr(0, at)) + 1;
}

// Name with its counter for try I: a "-NN" suffix ("-" not first, the last
// "." three characters after it) counts from NN and is dropped, then "-" and
// the two-digit count go before the last ".".
std::string DuplicateCandidate(const std::string& base, int32_t i)
{
    // "M31-07.fit" on try 1 loses its "-07", counts on from 7 and becomes "M31-08.fit"; "M31.fit"
    // becomes "M31-02.fit".
    std::string name = base;
    int32_t b = 0;
    const size_t dash = name.rfind('-');
    const size_t dot = name.rfind('.');
    if (dash != std::string::npos && dash > 0 && dot != std::string::npos && dot > dash &&
        Utf8Length(std::string_view(name).substr(dash, dot - dash)) == 3) {
        const std::string_view digits = std::string_view(name).substr(dash + 1, dot - dash - 1);
        if (digits.size() == 2 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            b = (digits[0] - '0') * 10 + (digits[1] - '0');
        // A suffix of "-00" or one that is not two digits leaves b at 0 and stays part of the
        // name, so "M31-00.fit" gives "M31-00-02.fit".
        if (b > 0) name.erase(dash, 3);
    }
    // Keeps the count within 2 to 99: after 99 comes 0, which is raised to 2. Tries 1 and 2 of a
    // name without a suffix therefore both give 02.
    int32_t n = (i + b) % 100;
    if (n < 2) n = 2;
    // Needs a dot in the name, as insert throws at npos; AssignDuplicateName turns names without
    // one away beforehand.
    name.insert(name.rfind('.'), "-" + vcl::Format("%.2d", {n}));
    return name;
}

} // namespace

void TAstroDocument::AssignSerial()
{
    Serial = ++AstroDocUnit().SerialCounter;
}

std::string TAstroDocument::GetDisplayName() const
{
    return "#" + std::to_string(Serial) + " " + GetFileName();
}

std::string TAstroDocument::GetFileName() const
{
    return std::string(ExtractFileName(FilePath));
}

std::string TAstroDocument::FileNameWithExt(std::string_view ext) const
{
    // "png" gets its dot here, while ".png" and an empty extension are passed on as they are.
    if (!ext.empty() && ext.find('.') == std::string_view::npos)
        return ChangeFileExt(GetFileName(), "." + std::string(ext));
    return ChangeFileExt(GetFileName(), ext);
}

bool TAstroDocument::CanSaveInPlace() const
{
    const std::string ext = LowerCaseFileExt(FilePath);
    const bool fits = ext == ".fit" || ext == ".fits" || ext == ".fts" || ext == ".fz";
    // The slash requires a folder in the path: a bare "Dark01.fit" has a FITS extension but no
    // known place to save to.
    return fits && FilePath.find('/') != std::string::npos;
}

void TAstroDocument::AssignDefaultName(int32_t kind)
{
    std::string prefix;
    int32_t number = 0;
    // An unknown kind keeps the empty prefix and the number 0, which makes the name "00.fit" and
    // uses no counter.
    if (kind >= 0 && kind < kNameKinds) {
        const TDefaultName& entry = kDefaultNames[static_cast<size_t>(kind)];
        prefix = entry.Translated ? Translate(entry.Prefix) : std::string(entry.Prefix);
        int32_t& counter = AstroDocUnit().NameCounters[static_cast<size_t>(kind)];
        number = counter + 1;
        // The counter holds the last number given and wraps after 100: from 99 the name gets 100,
        // the counter becomes 0 and the next name gets 01.
        counter = number % 100;
    }
    FilePath = std::string(ExtractFilePath(FilePath)) + prefix + vcl::Format("%.2d", {number}) + ".fit";
    UpdateCaption();
}

void TAstroDocument::AssignDuplicateName()
{
    const std::string fileName = GetFileName();
    // A duplicate name needs more than four characters, with at least two before the first dot:
    // "ab.fit" passes, "a.fits" does not. Those that fail, and names containing the translated
    // "NoName", get a fresh default name instead of a suffix.
    const size_t firstDot = FirstCharPos(fileName, '.');
    if (Utf8Length(fileName) <= 4 || firstDot == 0 || firstDot < 3 ||
        fileName.find(Translate("NoName")) != std::string::npos) {
        AssignDefaultName(0);
        return;
    }
    std::vector<std::string>& given = AstroDocUnit().DuplicateNames;
    std::string name;
    for (int32_t i = 1; i <= kDuplicateTries; ++i) {
        name = DuplicateCandidate(fileName, i);
        // A name counts as taken if it was handed out since the last ClearDuplicateNames; the disk
        // is not consulted.
        if (std::find(given.begin(), given.end(), name) == given.end()) break;
    }
    given.push_back(name);
    FilePath = std::string(ExtractFilePath(FilePath)) + name;
    UpdateCaption();
}

void ClearDuplicateNames()
{
    AstroDocUnit().DuplicateNames.clear();
}

void TAstroDocument::SetFileName(const std::string& name)
{
    FilePath = std::string(ExtractFilePath(FilePath)) + name;
    UpdateCaption();
    NotifyRenamed();
}

void TAstroDocument::SetFilePath(const std::string& path)
{
    FilePath = path;
    UpdateCaption();
    NotifyRenamed();
}

std::string TAstroDocument::MakeDocumentEntry() const
{
    return "[ " + GetDisplayName() + " ]";
}

int32_t TAstroDocument::MemoryMBFor(int32_t width, int32_t height, bool color, bool withUndo)
{
    // Four bytes per pixel; the cast comes first so that the product is formed in 64 bits.
    const int64_t plane = static_cast<int64_t>(width) * height * 4;
    int64_t bytes = color ? plane * 3 : plane;
    // The undo share is one plane, for colour images too: 6000 x 4000 in colour is 288 MB, or 384
    // MB with undo.
    if (withUndo) bytes += plane;
    // Rounds up from a remainder of 299999 bytes: 4000000 bytes give 4, 4300000 give 5.
    return static_cast<int32_t>((bytes + 700001) / 1000000);
}

int32_t TAstroDocument::MemoryMB(bool withUndo) const
{
    return MemoryMBFor(Width(), Height(), IsColor(), withUndo);
}

} // namespace ov
