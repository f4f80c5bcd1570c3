#pragma once
// A CDDB connection whose server is a script: pieces of reply that become readable at given
// times of the platform clock (a platform::FakeClock in tests, so waits cost nothing), then
// the end of the connection or silence. Readiness waits sleep through the platform's Sleep.
#include "labelapp/tracks/CddbClient.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cddb_script
{

struct Piece {
    DWORD atMs; // after the connection was made
    std::string bytes;
};

class ScriptedSocket : public CCddbSocket
{
public:
    // `closes`: the server closes after the last piece; otherwise it goes silent.
    ScriptedSocket(std::vector<Piece> pieces, bool closes, std::string* sent = nullptr)
        : pieces_(std::move(pieces))
        , closes_(closes)
        , sent_(sent)
    {
    }

    BOOL Create() override
    {
        start_ = GetTickCount();
        return TRUE;
    }
    BOOL Connect(const CString&, int, DWORD) override { return TRUE; }
    BOOL Send(const CString& data, DWORD) override
    {
        if (sent_)
            *sent_ += data.str();
        return TRUE;
    }
    int IsReadable(DWORD waitMs) override
    {
        if (ready())
            return 1;
        Sleep(waitMs);
        return ready() ? 1 : 0;
    }
    int Receive(char* buffer, int length) override
    {
        if (next_ < pieces_.size() && due(next_)) {
            const std::string& bytes = pieces_[next_].bytes;
            const size_t n = std::min(size_t(length), bytes.size() - offset_);
            std::memcpy(buffer, bytes.data() + offset_, n);
            offset_ += n;
            if (offset_ == bytes.size()) {
                ++next_;
                offset_ = 0;
            }
            return int(n);
        }
        if (next_ == pieces_.size() && closes_)
            return 0;
        WSASetLastError(WSAEWOULDBLOCK);
        return SOCKET_ERROR;
    }
    void Close() override { }

private:
    bool due(size_t i) const { return GetTickCount() - start_ >= pieces_[i].atMs; }
    bool ready() const
    {
        return (next_ < pieces_.size() && due(next_)) || (next_ == pieces_.size() && closes_);
    }

    std::vector<Piece> pieces_;
    bool closes_;
    std::string* sent_;
    DWORD start_ = 0;
    size_t next_ = 0;
    size_t offset_ = 0;
};

// A client whose connections come from `connect`.
class ScriptedClient : public CCddbClient
{
public:
    std::function<std::unique_ptr<CCddbSocket>()> connect;

protected:
    std::unique_ptr<CCddbSocket> CreateSocket() override { return connect(); }
};

} // namespace cddb_script
