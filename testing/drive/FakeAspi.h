#pragma once
// A scripted ASPI library served in-process under the library's name: adapters, devices
// that answer INQUIRY, and scripted answers to every other command.
#include "platform/aspi/InProcess.h"
#include "platform/aspi/wnaspi32.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class FakeAspi
{
public:
    struct Reply {
        BYTE srbStatus = SS_COMP;
        BYTE targetStatus = 0;
        std::vector<BYTE> sense;
        std::vector<BYTE> data; // copied into the request's buffer (at most its length)
        bool neverCompletes = false;
    };

    FakeAspi(int adapters = 1, BYTE supportStatus = SS_COMP);
    ~FakeAspi();
    FakeAspi(const FakeAspi&) = delete;
    FakeAspi& operator=(const FakeAspi&) = delete;

    // A device answering INQUIRY at (bus, target, lun) with byte 0 = `type` and the texts
    // as given (padded with blanks to their field widths).
    void addDevice(int bus, int target, int lun, BYTE type, const std::string& vendor = "VENDOR",
        const std::string& product = "PRODUCT", const std::string& revision = "1.0");

    // Answers for the next commands other than INQUIRY, in order; the last one repeats.
    std::vector<Reply> replies;
    // Export names left out of the library.
    std::vector<std::string> missing;
    // Complete commands at once (SS_COMP returned) instead of through the event.
    bool completeSynchronously = false;

    int aborts = 0;
    int buffersRequested = 0;
    DWORD lastBufferLength = 0;
    std::vector<SRB_ExecSCSICmd> commands; // copies of every command sent
    std::vector<SRB_GetSetTimeouts> timeoutRequests;

private:
    using Address = std::tuple<int, int, int>;

    DWORD send(LPSRB srb);
    DWORD execute(SRB_ExecSCSICmd& s);
    BOOL getBuffer(PASPI32BUFF b);

    int adapters_;
    BYTE supportStatus_;
    std::map<Address, std::vector<BYTE>> devices_;
    std::unique_ptr<aspi::InProcessLibrary> library_;
};
