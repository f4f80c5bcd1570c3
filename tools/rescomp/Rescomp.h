#pragma once
// rescomp: compiles the resource-script subset the programs use (DIALOG/DIALOGEX, MENU,
// STRINGTABLE, ACCELERATORS, ICON, BITMAP, CURSOR, VERSIONINFO, DLGINIT, TOOLBAR and file
// resources) into a C++ source file holding the tables of platform/mfc/ResourceTables.h.
// Texts are UTF-8.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rescomp
{

struct Options {
    std::vector<std::string> includeDirs; // searched after the including file's folder
    std::map<std::string, std::string> defines; // as -D NAME=VALUE
};

struct Output {
    std::string source; // the generated C++ file
    std::set<std::string> dependencies; // every file read, absolute
};

// Compiles the script; a bad script throws a std::runtime_error whose text names the file and
// the line.
Output compile(const std::string& script, const Options& options);

} // namespace rescomp
