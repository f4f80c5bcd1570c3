#pragma once
// The movie list of the S/VCD burner: one record per MPEG file, in disc order.
#include <string>
#include <vector>

struct MovieRecord {
    int index = 0; // 0-based position, renumbered after every swap and removal
    int reserved = 0; // never set: the menu step's thumbnail number
    int seconds = 0; // play length in whole seconds; 1000 when it could not be read
    std::string name; // file name: the path after its last separator
    std::string path; // full path
    std::string lengthText; // "h:mm:ss" as the list shows it
    std::string stillPath; // menu still of the page numbered like this record
    bool lengthKnown = true; // false: `seconds` is the 1000-second stand-in
    MovieRecord* next = nullptr;
};

// The chain of records, owned.
class CMovieList
{
public:
    CMovieList() = default;
    ~CMovieList() { Clear(); }
    CMovieList(const CMovieList&) = delete;
    CMovieList& operator=(const CMovieList&) = delete;

    MovieRecord* First() const { return first_; }
    int Count() const;
    bool IsEmpty() const { return first_ == nullptr; }

    // Copies index, seconds, name, path, length text and the known-length mark into a new
    // record at the tail.
    void Append(const MovieRecord& record);
    // The n-th record (0-based), null when there is none.
    MovieRecord* At(int n) const;
    // Exchanges the contents of records a and b (the links stay), then renumbers.
    void Swap(int a, int b);
    // Unlinks and frees record n, then renumbers.
    void Remove(int n);
    void Clear();
    // Copies `path` into record n's still path; returns its length + 1 (0: no record n).
    int SetStill(int n, const std::string& path);

private:
    void renumber();
    MovieRecord* first_ = nullptr;
};

// What a list file (".vcd") holds: "Vcd type", "File count" (0 when missing) and the paths of
// "File 1" on, up to the first missing or empty one and at most "File count" of them.
struct MovieListFile {
    int type = 0;
    int count = 0;
    std::vector<std::string> paths; // as stored ('\' not yet turned into '/')
};
MovieListFile ReadMovieListFile(const std::string& file);

// "h:mm:ss" of whole seconds.
std::string MovieLengthText(int seconds);
// The whole seconds of a play length the media framework reported; false for a length that is
// no number of seconds a movie can have (not finite, negative, or beyond 99 hours).
bool WholeMovieSeconds(double seconds, int* whole);
// The file name of a path: the part after its last '/' or '\'.
std::string MovieFileName(const std::string& path);

// seconds = total % 60, minutes = (total - seconds) / 60.
void SplitMinutes(int total, int* minutes, int* seconds);
// Splits `total` first when it is not negative, then rounds the seconds up to the next
// multiple of 10, carrying into the minutes.
void SplitMinutesRoundUp(int* minutes, int* seconds, int total);
