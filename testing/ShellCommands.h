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

// A motion movie made by ffmpeg: `seconds` of a test picture and a tone for the -target
// (pal-vcd, ntsc-svcd ...); the SVCD pictures get grain, so that the movie fills its bit rate.
// Empty when ffmpeg failed.
inline std::string makeMovie(const std::string& path, const std::string& target, double seconds)
{
    const bool svcd = target.find("svcd") != std::string::npos;
    const bool pal = target.rfind("pal", 0) == 0;
    const std::string size = svcd ? (pal ? "480x576" : "480x480") : (pal ? "352x288" : "352x240");
    const std::string rate = pal ? "25" : "30000/1001";
    const std::string command
        = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=" + size + ":rate=" + rate
        + (svcd ? ",noise=alls=30:allf=t" : "") + " -f lavfi -i sine=frequency=440:sample_rate=44100 -t "
        + std::to_string(seconds) + " -target " + target + " " + quote(path);
    int status = -1;
    run(command, &status);
    return status == 0 ? path : std::string();
}

} // namespace morvell_test
