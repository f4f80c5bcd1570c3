#pragma once
// Serves an ASPI manager as the ASPI library inside this process: while the object lives,
// LoadLibrary of the library's name returns a module whose entry points forward to the
// manager, and completion events are signalled with the platform's SetEvent. For tests
// (see testing/drive/SimAspi.h), one at a time; a test's own entry points may stand in for
// the manager (testing/drive/FakeAspi.h).
#include "platform/aspi/AspiManager.h"

#include <functional>
#include <memory>
#include <string>

namespace aspi
{

// The library's entry points; an empty one, or one `exported` refuses, is not in the module.
struct EntryPoints {
    std::function<DWORD()> supportInfo;
    std::function<DWORD(LPSRB)> send;
    std::function<BOOL(PASPI32BUFF)> getBuffer;
    std::function<BOOL(PASPI32BUFF)> freeBuffer;
    std::function<BOOL(DWORD*, DWORD*)> translateAddress;
    std::function<bool(const char* name)> exported;
};

class InProcessLibrary
{
public:
    explicit InProcessLibrary(std::shared_ptr<Manager> manager, std::string name = ASPI_LIBRARY_NAME);
    explicit InProcessLibrary(EntryPoints entries, std::string name = ASPI_LIBRARY_NAME);
    ~InProcessLibrary();
    InProcessLibrary(const InProcessLibrary&) = delete;
    InProcessLibrary& operator=(const InProcessLibrary&) = delete;

private:
    void serve();

    std::shared_ptr<Manager> manager_;
    EntryPoints entries_;
    std::string name_;
};

} // namespace aspi
