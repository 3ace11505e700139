#pragma once

#include <string>
#include <string_view>

namespace ov {

// The folders the program keeps its files in. Every folder returned here ends
// with "/" unless it is empty (unknown).
//
// Configuration: ORVETICA_CONFIG_DIR when set; else "Config/" beside the
// program when that folder exists (a set-up that carries its settings with
// it); else $XDG_CONFIG_HOME/<name>/ ($HOME/.config/<name>/ by default).
// User files: ORVETICA_USER_DIR when set; else the documents folder + <name>/:
// $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of the desktop's
// user-dirs.dirs in the configuration base folder, else $HOME/Documents.

// The name of the program's own folder under the configuration and the
// documents folders.
constexpr std::string_view ProductFolderName = "Orvetica";

// Path with a trailing "/" added when it is not empty and has none.
std::string AddBackslash(std::string path);

// The folder of one line KEY="value" of a user-dirs.dirs file when the line
// names Key: "$HOME/..." under Home, or an absolute path, with a trailing "/".
// Empty for another key or any other form of value.
std::string UserDirsValue(std::string_view line, std::string_view key, const std::string& home);

// The folder of the running program, from /proc/self/exe; empty when unknown.
std::string ExecutableFolder();

// $HOME, or the home folder of the user's account entry; empty when unknown.
std::string HomeFolder();

// $TMPDIR, or "/tmp/" when it is not set.
std::string SystemTempFolder();

// The program's own temporary folder: "Temp/" in the user-files folder for
// the product, made on first use (this call) with mode 0700 and used only
// when it is a real folder of this user that no one else may enter; else the
// user-files folder itself. Unlike the system's temporary folder it is
// neither shared with other users (who could plant links there for a save to
// write through) nor cleared at boot (frames saved there stay). Code that
// writes into the folder an option names calls it first when the option
// names this folder.
std::string PrivateTempFolder();

// The same for a folder whose files the program reads: an existing folder
// others may enter is refused rather than closed, since files put there while
// it was open would be read.
std::string ReadablePrivateTempFolder();

// The folder that stands in for a fixed Windows folder named by an option
// default: "C:\" (the drive root) is the user's home folder and "C:\Temp" (or
// "C:\Temp\") the private temporary folder (PrivateTempFolder, named here and
// made on first use), both with a trailing "/"; any other text is returned
// unchanged. Defaults are resolved when an options object is made, so the
// options file stores the resolved folder, and a folder the user chose stays
// as chosen.
std::string StandInFolder(std::string_view windowsFolder);

// The configuration folder for Name, created with its missing parents unless
// it is the "Config/" folder beside the program (ProgramFolder; empty: not
// looked for).
std::string ConfigFolder(std::string_view name, const std::string& programFolder);

// The user-files folder for Name, created with its missing parents.
std::string UserFilesFolder(std::string_view name);

// Creates Folder and its missing parents; failures are ignored (the caller
// goes on with the path all the same).
void ForceFolder(const std::string& folder);

} // namespace ov
