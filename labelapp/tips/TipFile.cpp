/*
 * Reads a text file piece by piece and hands out the pieces that count as tips. NextTip calls
 * ReadPiece until IsSkippedTipLine lets one through, going back to the start once if the end comes
 * first. The stream's own offset is the only reading state, so Position and a later Seek resume
 * the sequence.
 */
#include "labelapp/tips/TipFile.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace zelvane
{

bool IsSkippedTipLine(const std::string& line)
{
    return line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '\n' || line[0] == ';';
}

TipFile::~TipFile()
{
    Close();
}

bool TipFile::Open(const std::string& path)
{
    Close();
    // Binary mode keeps offsets in plain bytes and leaves CR LF for ReadPiece to convert.
    file_ = std::fopen(path.c_str(), "rb");
    path_ = file_ ? path : std::string();
    return file_ != nullptr;
}

void TipFile::Close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

std::string TipFile::TimeStamp() const
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path_, error);
    if (error)
        return {};
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    const char* text = std::ctime(&t);
    if (!text)
        return {};
    std::string stamp = text;
    while (!stamp.empty()
        && (stamp.back() == '\n' || stamp.back() == ' ' || stamp.back() == '\t' || stamp.back() == '\r'))
        stamp.pop_back();
    return stamp;
}

bool TipFile::Seek(long position)
{
    return file_ && position >= 0 && std::fseek(file_, position, SEEK_SET) == 0;
}

long TipFile::Position() const
{
    return file_ ? std::ftell(file_) : -1;
}

bool TipFile::ReadPiece(std::string& piece)
{
    char buffer[kMaxPiece + 1];
    if (!std::fgets(buffer, sizeof buffer, file_))
        return false;
    piece = buffer;
    // A CR before the line feed belongs to the line end, also when the piece ends between them.
    if (!piece.empty() && piece.back() == '\r') {
        // With 998 characters before CR LF, the CR fills the piece. The LF must be consumed here,
        // or it would come back as an empty line; any other character is pushed back for the next
        // piece.
        const int next = std::fgetc(file_);
        if (next == '\n')
            piece.back() = '\n';
        else if (next != EOF)
            std::ungetc(next, file_);
    } else if (piece.size() >= 2 && piece.compare(piece.size() - 2, 2, "\r\n") == 0) {
        piece.erase(piece.size() - 2, 1);
    }
    return true;
}

bool TipFile::NextTip(std::string& tip, bool* seekFailed)
{
    if (seekFailed)
        *seekFailed = false;
    if (!file_)
        return false;
    // From the current position to the end, then at most one whole pass from the start.
    bool wrapped = false;
    std::string piece;
    for (;;) {
        if (!ReadPiece(piece)) {
            if (wrapped)
                return false;
            // fseek clears the end-of-file mark but not the error mark, so both are cleared here.
            std::clearerr(file_);
            if (std::fseek(file_, 0, SEEK_SET) != 0) {
                if (seekFailed)
                    *seekFailed = true;
                return false;
            }
            // A second end of file now gives up; an empty file gets there after two failed reads.
            wrapped = true;
            continue;
        }
        if (!IsSkippedTipLine(piece)) {
            tip = piece;
            return true;
        }
    }
}

} // namespace zelvane
