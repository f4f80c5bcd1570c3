#pragma once
// The ASPI manager: host adapters with their targets, and the request blocks of the ASPI
// for Win32 interface executed against them. The exported entry points of the library
// (Exports.cpp) and the in-process module of tests (InProcess.h) both forward here.
#include "platform/aspi/AspiTarget.h"
#include "platform/aspi/wnaspi32.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace aspi
{

struct Adapter {
    std::string identifier; // HA_Identifier (16 characters at most)
    // (target, lun) -> device
    std::map<std::pair<int, int>, std::shared_ptr<Target>> targets;
};

class Manager
{
public:
    // Signals a completion event; the library gets the host's SetEvent when it is loaded.
    typedef BOOL (*Notifier)(HANDLE event);

    explicit Manager(std::vector<Adapter> adapters);
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    void setNotifier(Notifier notifier);

    DWORD supportInfo() const;
    DWORD send(SRB_Header* srb);
    BOOL getBuffer(ASPI32BUFF* buffer);
    BOOL freeBuffer(ASPI32BUFF* buffer);
    BOOL translateAddress(DWORD* path, DWORD* devNode);

    int adapterCount() const { return static_cast<int>(adapters_.size()); }
    std::shared_ptr<Target> target(int bus, int target, int lun) const;

    // Largest data transfer of one request.
    static constexpr DWORD kMaxTransfer = 1024 * 1024;

private:
    struct Request;
    class Worker;

    DWORD inquiry(SRB_HAInquiry* srb);
    DWORD deviceType(SRB_GDEVBlock* srb);
    DWORD execute(SRB_ExecSCSICmd* srb);
    DWORD abort(SRB_Abort* srb);
    DWORD timeouts(SRB_GetSetTimeouts* srb);
    void complete(const std::shared_ptr<Request>& request); // lock held
    void notify(SRB_ExecSCSICmd* srb);
    Worker& workerFor(const std::shared_ptr<Target>& target); // lock held

    std::vector<Adapter> adapters_;
    Notifier notifier_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Request>> pending_;
    std::map<Target*, std::unique_ptr<Worker>> workers_;
};

} // namespace aspi
