// Fuzz target: the S/VCD burner's list file (".vcd") as the main window reads it.
#include "testing/FuzzSupport.h"
#include "videocd/project/MovieList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = InputFile::write(data, size, ".vcd");
    if (!path)
        return 0;
    const MovieListFile list = ReadMovieListFile(path);
    if (list.paths.size() > size_t(list.count > 0 ? list.count : 0))
        std::abort();
    for (const std::string& movie : list.paths)
        MovieFileName(movie);
    return 0;
}
