#pragma once
// The tips file: one tip per line; lines beginning with a blank, a tab, ';' or an empty line
// are skipped. CR LF and LF both end a line. Reading wraps to the file's start after the last
// tip and gives up after one pass that found no tip.
#include <cstdio>
#include <ctime>
#include <string>

namespace zelvane
{

class TipFile
{
public:
    // Longest piece of a line read at once; the rest is read as the next line.
    static constexpr size_t kMaxPiece = 999;

    TipFile() = default;
    ~TipFile();
    TipFile(const TipFile&) = delete;
    TipFile& operator=(const TipFile&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    void Close();
    // The file's modification time as the C run-time's date-and-time text, trailing white
    // space removed; empty when unknown.
    std::string TimeStamp() const;
    bool Seek(long position);
    long Position() const;
    // The next tip with its line end ("\n"); false when the file holds no tip at all or
    // cannot be read (`seekFailed` tells a failed return to the start).
    bool NextTip(std::string& tip, bool* seekFailed = nullptr);

private:
    bool ReadPiece(std::string& piece);

    std::FILE* file_ = nullptr;
    std::string path_;
};

bool IsSkippedTipLine(const std::string& line);

} // namespace zelvane
