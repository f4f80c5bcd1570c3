// rescomp <script.rc> -o <out.cpp> [-d <depfile>] [-I <dir>]... [-D NAME[=VALUE]]...
//
// Errors name the file and line and make the tool fail; outputs are replaced only when their
// contents change.
#include "platform/win/AtomicFile.h"
#include "tools/rescomp/Rescomp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace
{

// Compares whole contents byte for byte and returns early when they match, so an unchanged file
// keeps its timestamp and a build tool does not rebuild what depends on it.
void writeIfChanged(const std::string& path, const std::string& content)
{
    {
        // The inner block closes this reader before the file is replaced, since Windows can refuse
        // to replace an open file. A missing file fails to open and goes straight to the write.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == content)
                return;
        }
    }
    if (!platform::ReplaceFileContents(path, content))
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

std::string depEscape(const std::string& s)
{
    std::string r;
    for (char c : s) {
        if (c == ' ' || c == '#')
            r += '\\';
        if (c == '$')
            r += '$';
        r += c;
    }
    return r;
}

int usage()
{
    std::fprintf(stderr, "usage: rescomp <script.rc> -o <out.cpp> [-d depfile] [-I dir] [-D name=value]\n");
    return 2;
}

} // namespace

// Exit status is 2 for a bad command line, 1 for a failed compile or write, and 0 otherwise.
int main(int argc, char** argv)
{
    std::string input, output, depfile;
    rescomp::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. The value is
        // taken as it stands, even if it begins with '-'.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "rescomp: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "-o")
            output = value();
        else if (a == "-d")
            depfile = value();
        else if (a == "-I")
            options.includeDirs.push_back(value());
        else if (a == "-D") {
            std::string d = value();
            size_t eq = d.find('=');
            // Splits at the first '=': "A=1=2" defines A as "1=2", "A=" defines it as empty text,
            // and a bare "A" gives "1".
            options.defines[d.substr(0, eq)] = eq == std::string::npos ? "1" : d.substr(eq + 1);
        } else if (!a.empty() && a[0] != '-' && input.empty())
            input = a;
        else
            return usage();
    }
    if (input.empty() || output.empty())
        return usage();
    try {
        // The source is complete in memory before anything is written, so a script that fails to
        // compile leaves the earlier output in place.
        const rescomp::Output compiled = rescomp::compile(input, options);
        writeIfChanged(output, compiled.source);
        if (!depfile.empty()) {
            std::ostringstream d;
            d << depEscape(output) << ":";
            for (auto& dep : compiled.dependencies)
                d << " \\\n  " << depEscape(dep);
            d << "\n";
            writeIfChanged(depfile, d.str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rescomp: %s\n", e.what());
        return 1;
    }
    return 0;
}
