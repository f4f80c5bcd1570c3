#pragma once
// Serves an ASPI manager as the ASPI library inside this process: while the object lives,
// LoadLibrary of the library's name returns a module whose entry points forward to the
// manager, and completion events are signalled with the platform's SetEvent. For tests
// (see testing/SimAspi.h), one at a time.
#include "platform/aspi/AspiManager.h"

#include <memory>
#include <string>

namespace aspi
{

class InProcessLibrary
{
public:
    explicit InProcessLibrary(std::shared_ptr<Manager> manager, std::string name = ASPI_LIBRARY_NAME);
    ~InProcessLibrary();
    InProcessLibrary(const InProcessLibrary&) = delete;
    InProcessLibrary& operator=(const InProcessLibrary&) = delete;

    Manager& manager() { return *manager_; }

private:
    std::shared_ptr<Manager> manager_;
    std::string name_;
};

} // namespace aspi
