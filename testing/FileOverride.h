#pragma once
// Root writes into read-only files and folders through its file-permission override: a test
// of what a read-only file or folder does to an ordinary user runs its part under
//
//     testing_support::WithoutFileOverride asUser;   // this thread and the threads it starts
//
// which takes CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and CAP_FOWNER out of the calling thread's
// effective capabilities while it lives (they stay permitted and come back after). For a
// user without them nothing changes.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support
{

class WithoutFileOverride
{
public:
    WithoutFileOverride()
    {
        if (!get(saved_))
            return;
        __user_cap_data_struct changed[2] = { saved_[0], saved_[1] };
        for (int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
            changed[cap / 32].effective &= ~(1u << (cap % 32));
        changed_ = set(changed);
    }
    ~WithoutFileOverride()
    {
        if (changed_)
            set(saved_);
    }
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

private:
    static bool get(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool set(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        return ::syscall(SYS_capset, &header, data) == 0;
    }
    __user_cap_data_struct saved_[2] {};
    bool changed_ = false;
};

// Runs `each(false)` as the user running the tests, then `each(true)` without root's
// file-permission override (for anybody but root the same user twice).
template <class Each> void WithAndWithoutFileOverride(const Each& each)
{
    each(false);
    WithoutFileOverride asUser;
    each(true);
}

} // namespace testing_support
