/*
 * Keeps the movies in a singly linked list that owns its nodes, and holds the helpers for their
 * lengths, names and list files. Positions count from 0, and Swap and Remove renumber the records
 * so that each index matches its place again. Append takes the index it is given.
 */
#include "videocd/project/MovieList.h"

#include "platform/win/windows.h"

#include <cmath>
#include <cstdio>

int CMovieList::Count() const
{
    int n = 0;
    for (MovieRecord* r = first_; r; r = r->next)
        ++n;
    return n;
}

void CMovieList::Append(const MovieRecord& record)
{
    auto* node = new MovieRecord;
    node->index = record.index;
    node->seconds = record.seconds;
    node->name = record.name;
    node->path = record.path;
    node->lengthText = record.lengthText;
    node->lengthKnown = record.lengthKnown;
    // Walking the links instead of the nodes makes an empty list no special case: the tail is then
    // first_ itself.
    MovieRecord** tail = &first_;
    while (*tail)
        tail = &(*tail)->next;
    *tail = node;
}

MovieRecord* CMovieList::At(int n) const
{
    if (n < 0)
        return nullptr;
    MovieRecord* r = first_;
    for (; r && n > 0; --n)
        r = r->next;
    return r;
}

void CMovieList::Swap(int a, int b)
{
    MovieRecord* ra = At(a);
    MovieRecord* rb = At(b);
    if (!ra || !rb || ra == rb)
        return;
    // The swap exchanges whole records, links included. Putting the old links back leaves both
    // nodes in place with only their contents exchanged; without it the chain would break.
    MovieRecord* nextA = ra->next;
    MovieRecord* nextB = rb->next;
    std::swap(*ra, *rb);
    ra->next = nextA;
    rb->next = nextB;
    renumber();
}

void CMovieList::Remove(int n)
{
    MovieRecord** link = &first_;
    for (; *link && n > 0; --n)
        link = &(*link)->next;
    if (n != 0 || !*link)
        return;
    MovieRecord* gone = *link;
    *link = gone->next;
    delete gone;
    renumber();
}

void CMovieList::Clear()
{
    while (first_) {
        MovieRecord* next = first_->next;
        delete first_;
        first_ = next;
    }
}

int CMovieList::SetStill(int n, const std::string& path)
{
    MovieRecord* r = At(n);
    if (!r)
        return 0;
    r->stillPath = path;
    return (int)path.size() + 1;
}

void CMovieList::renumber()
{
    int i = 0;
    for (MovieRecord* r = first_; r; r = r->next)
        r->index = i++;
}

std::string MovieLengthText(int s)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
    return text;
}

bool WholeMovieSeconds(double seconds, int* whole)
{
    // The limit is 99 hours, 356400 seconds, and is itself accepted. Fractions are cut off, so
    // 59.9 gives 59.
    constexpr double kLongest = 99 * 3600;
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kLongest)
        return false;
    *whole = (int)seconds;
    return true;
}

std::string MovieFileName(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void SplitMinutes(int total, int* minutes, int* seconds)
{
    *seconds = total % 60;
    *minutes = (total - *seconds) / 60;
}

void SplitMinutesRoundUp(int* minutes, int* seconds, int total)
{
    // A negative total skips the split, and the values already in minutes and seconds are rounded
    // instead. Seconds go up to the next ten: 115 splits into 1:55, becomes 1:60 and is carried to
    // 2:00.
    if (total >= 0)
        SplitMinutes(total, minutes, seconds);
    *seconds = (*seconds + 9) / 10 * 10;
    if (*seconds >= 60) {
        *minutes += 1;
        *seconds %= 60;
    }
}

MovieListFile ReadMovieListFile(const std::string& file)
{
    static const char kSection[] = "S/VCD file list";
    MovieListFile list;
    list.type = (int)GetPrivateProfileInt(kSection, "Vcd type", 0, file.c_str());
    list.count = (int)GetPrivateProfileInt(kSection, "File count", 0, file.c_str());
    for (int k = 1; k <= list.count; ++k) {
        char key[32];
        std::snprintf(key, sizeof key, "File %d", k);
        char path[4096] = {};
        GetPrivateProfileString(kSection, key, "", path, sizeof path, file.c_str());
        // The first missing or empty entry ends the list, so paths can hold fewer entries than
        // count says.
        if (!path[0])
            break;
        list.paths.push_back(path);
    }
    return list;
}
