/*
 * Gives scripts text file access, the clipboard, folder listings, basic file operations and file
 * name editing. A routine takes its arguments from TFuncParams, passes paths through ScriptPath so
 * that backslashes work as separators, and leaves its outcome in p.Result. Failures take two
 * forms: the text file routines call p.Fail, while the folder and file operations return false to
 * the script. The four find routines share ListScriptFolder and differ only in the kind of entry
 * and in whether the names come back as one text or as an array.
 */
#include "script/GenericFamilies.h"
#include "script/GenericSupport.h"
#include "script/TIBasicArray.h"

#include "platform/FileMask.h"
#include "platform/FolderListing.h"
#include "platform/ReplacingFile.h"
#include "vcl/UiServices.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ov {

namespace {

namespace fs = std::filesystem;

void FnOpenText(TFuncParams& p)
{
    const std::string path = ScriptPath(p.TextUtf8(0));
    const std::optional<std::string> text = ReadScriptTextFile(path);
    // The refusal test opens the file a second time, only to choose the message. A file longer
    // than kMaxScriptFileBytes is no failure: its beginning is returned.
    if (!text)
        return p.Fail(ScriptFileEncodingRefused(path) ? "Cannot read the encoding of the file"
                                                      : "Cannot open file");
    p.Result->SetTextUtf8(*text);
}

void FnSaveText(TFuncParams& p)
{
    // The text is the first argument and the path the second, the reverse of WriteScriptTextFile.
    if (!WriteScriptTextFile(ScriptPath(p.TextUtf8(1)), p.TextUtf8(0))) return p.Fail("Cannot save file");
    SetNone(p);
}

void FnAppendText(TFuncParams& p)
{
    if (!AppendScriptTextFile(ScriptPath(p.TextUtf8(1)), p.TextUtf8(0))) return p.Fail("Cannot save file");
    SetNone(p);
}

void FnCopyText(TFuncParams& p)
{
    vcl::UiServices().SetClipboardText(p.TextUtf8(0));
    SetNone(p);
}

void FnPasteText(TFuncParams& p)
{
    p.Result->SetTextUtf8(vcl::UiServices().ClipboardText());
}

// Selects what ListScriptFolder keeps. Files are listed whatever their attributes, folders only
// when neither hidden nor system.
enum class TListKind
{
    AllFiles, // hidden ones too
    VisibleFolders,
};

// Collects the bare names, without the folder, of the matching entries in the order the visit
// reports them; nothing here sorts them. An empty folder argument gives an empty list without a
// visit.
std::vector<std::string> ListScriptFolder(const std::string& folder, const std::string& mask, TListKind kind)
{
    std::vector<std::string> names;
    if (folder.empty()) return names;
    platform::VisitFolderEntries(ScriptPath(folder), false, [&](std::string_view name, uint8_t attributes) {
        if (name == "." || name == "..") return;
        const bool isFolder = (attributes & platform::faDirectory) != 0;
        const bool wanted = kind == TListKind::AllFiles
                                ? !isFolder
                                : isFolder && (attributes & (platform::faHidden | platform::faSysFile)) == 0;
        // The name arrives as a view, so it is copied into a string that outlives the callback.
        if (wanted && platform::MatchesFileMask(name, mask)) names.emplace_back(name);
    });
    return names;
}

// Joins the names with CR LF between them and none at the end: "a" and "b" give "a\r\nb", and no
// names give an empty text.
void SetListText(TFuncParams& p, const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += "\r\n";
        text += name;
    }
    p.Result->SetTextUtf8(text);
}

void SetListArray(TFuncParams& p, const std::vector<std::string>& names)
{
    IBasicArray array = NewBasicArray();
    // The size is set before the loop because the names are then stored by index, counted from 0.
    array->SetSize(static_cast<int32_t>(names.size()), -1);
    for (size_t i = 0; i < names.size(); ++i)
        array->Elements[i].SetTextUtf8(names[i]);
    p.Result->SetArray(std::move(array));
}

void FnFindFiles(TFuncParams& p)
{
    SetListText(p, ListScriptFolder(p.TextUtf8(0), p.TextUtf8(1), TListKind::AllFiles));
}

void FnFindDirs(TFuncParams& p)
{
    SetListText(p, ListScriptFolder(p.TextUtf8(0), p.TextUtf8(1), TListKind::VisibleFolders));
}

void FnFindFilesArray(TFuncParams& p)
{
    SetListArray(p, ListScriptFolder(p.TextUtf8(0), p.TextUtf8(1), TListKind::AllFiles));
}

void FnFindDirsArray(TFuncParams& p)
{
    SetListArray(p, ListScriptFolder(p.TextUtf8(0), p.TextUtf8(1), TListKind::VisibleFolders));
}

void FnGetCurrentDir(TFuncParams& p)
{
    std::error_code error;
    // With the error argument current_path does not throw; on failure it returns an empty path, so
    // the script gets an empty text.
    p.Result->SetTextUtf8(fs::current_path(error).string());
}

void FnSetCurrentDir(TFuncParams& p)
{
    // The working folder belongs to the whole process, so this changes what relative paths mean
    // everywhere in the program, not just in the script.
    SetBool(p, ::chdir(ScriptPath(p.TextUtf8(0)).c_str()) == 0);
}

void FnCreateDir(TFuncParams& p)
{
    // mkdir makes one level only: a missing parent gives false, and so does a folder that is
    // already there. The process umask reduces the 0777.
    SetBool(p, ::mkdir(ScriptPath(p.TextUtf8(0)).c_str(), 0777) == 0);
}

void FnDeleteFile(TFuncParams& p)
{
    const std::string path = ScriptPath(p.TextUtf8(0));
    struct stat info = {};
    // lstat looks at a symbolic link itself, so a link to a folder passes the test and unlink
    // removes the link, not what it points to. Real folders are refused.
    SetBool(p, ::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && ::unlink(path.c_str()) == 0);
}

void FnCopyFile(TFuncParams& p)
{
    const std::string source = ScriptPath(p.TextUtf8(0)), target = ScriptPath(p.TextUtf8(1));
    std::error_code error;
    if (!fs::is_regular_file(source, error)) return SetBool(p, false);
    // Through a temporary copy: a failed copy leaves an existing target whole.
    platform::TReplacingFile out(target);
    // The order matters: Commit is reached only when the temporary file was opened and the copy
    // into it succeeded.
    SetBool(p, out.OpenForNamedWriter() && fs::copy_file(source, out.TemporaryName(), error) &&
                   out.Commit(false));
}

void FnFileExists(TFuncParams& p)
{
    std::error_code error;
    const std::string path = ScriptPath(p.TextUtf8(0));
    // Folders give false. exists follows symbolic links, so a link whose target is gone gives
    // false too.
    SetBool(p, !path.empty() && fs::exists(path, error) && !fs::is_directory(path, error));
}

// Inserts the second text before the last dot: "a.fit" with "_1" gives "a_1.fit". Without a dot it
// goes at the end.
void FnFilePostfix(TFuncParams& p)
{
    std::u16string name(p.Text(0));
    const size_t dot = name.rfind(u'.');
    name.insert(dot == std::u16string::npos ? name.size() : dot, p.Text(1));
    p.Result->SetText(name);
}

// Inserts the second text after the last "\", "/" or ":", so "C:\img\a.fit" with "r_" gives
// "C:\img\r_a.fit"; without a separator it goes in front. Only the text is edited, and its
// separators stay as written.
void FnFilePrefix(TFuncParams& p)
{
    std::u16string name(p.Text(0));
    const size_t separator = name.find_last_of(u"\\/:");
    name.insert(separator == std::u16string::npos ? 0 : separator + 1, p.Text(1));
    p.Result->SetText(name);
}

// Routines that read, change or look up files and folders carry bcFiles, as does setcurrentdir.
// The clipboard routines, getcurrentdir and the two name editors do not.
const TBuiltinRow kFileRows[] = {
    {"opentext$|opentext", FnOpenText, "s", nullptr, bcFiles},
    {"savetext$|savetext$s|savetext", FnSaveText, "ss", nullptr, bcFiles},
    {"appendtext$|appendtext", FnAppendText, "ss", nullptr, bcFiles},
    {"copytext$|copytext", FnCopyText, "s"},
    {"pastetext$|pastetext", FnPasteText, ""},
    {"findfile$|findfiles", FnFindFiles, "ss", nullptr, bcFiles},
    {"finddir$|finddirs", FnFindDirs, "ss", nullptr, bcFiles},
    {"findfilesarray", FnFindFilesArray, "ss", nullptr, bcFiles},
    {"finddirsarray", FnFindDirsArray, "ss", nullptr, bcFiles},
    {"getcurrentdir$|getcurrentdir", FnGetCurrentDir, ""},
    {"setcurrentdir", FnSetCurrentDir, "s", nullptr, bcFiles},
    {"createdir", FnCreateDir, "s", nullptr, bcFiles},
    {"deletefile", FnDeleteFile, "s", nullptr, bcFiles},
    {"copyfile", FnCopyFile, "ss", nullptr, bcFiles},
    {"fileexists", FnFileExists, "s", nullptr, bcFiles},
    {"filepostfix", FnFilePostfix, "ss"},
    {"fileprefix", FnFilePrefix, "ss"},
};

} // namespace

const TBuiltinFamily kGenericFileFunctions{"files", bsGeneric, kFileRows};

} // namespace ov
