// Opening a long movie list: the list file's keys are read one by one through the profile
// functions, so each read must cost the same however long the file is. A list of 10,000
// movies must be read in under half a second (the window waits for it before it shows any
// progress); 2,000 and 20,000 entries show how the time grows.
#include "testing/TempDir.h"
#include "videocd/project/MovieList.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace
{

constexpr double kGoalSeconds = 0.5;

std::string makeList(const testing_support::TempDir& dir, int count)
{
    std::string text = "[S/VCD file list]\r\nVcd type=3\r\nFile count=" + std::to_string(count) + "\r\n";
    for (int k = 1; k <= count; ++k)
        text += "File " + std::to_string(k) + "=C:\\Movies\\Holiday\\clip" + std::to_string(k) + ".mpg\r\n";
    return dir.write("list" + std::to_string(count) + ".vcd", text);
}

// Seconds to read the list, or a negative value when it did not read back whole.
double timeRead(const std::string& file, int count)
{
    const auto start = std::chrono::steady_clock::now();
    const MovieListFile list = ReadMovieListFile(file);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (list.type != 3 || list.count != count || int(list.paths.size()) != count
        || list.paths.back() != "C:\\Movies\\Holiday\\clip" + std::to_string(count) + ".mpg")
        return -1;
    return seconds;
}

} // namespace

int main()
{
    testing_support::TempDir dir;
    int status = 0;
    for (int count : { 2000, 10000, 20000 }) {
        const double seconds = timeRead(makeList(dir, count), count);
        if (seconds < 0) {
            std::printf("%6d entries: the list did not read back whole\n", count);
            return 1;
        }
        std::printf("%6d entries: %.3f s (%.1f us an entry)\n", count, seconds, seconds * 1e6 / count);
        if (count == 10000 && seconds >= kGoalSeconds) {
            std::printf("goal: 10000 entries in < %.1f s\n", kGoalSeconds);
            status = 1;
        }
    }
    return status;
}
