#pragma once
// Running the independent tools of a test (vcdxbuild, vcd-info, cd-info, ffmpeg ...).
#include <cstdio>
#include <string>

namespace morvell_test
{

// A path or word quoted for the shell.
inline std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a command line; its standard output and error, and the exit status when asked.
inline std::string run(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    if (status)
        *status = rc;
    return out;
}

} // namespace morvell_test
