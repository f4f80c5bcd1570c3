/*
 * Holds one process-wide configuration behind a mutex: setting replaces it whole, reading returns
 * a copy.
 */
#include "controls/ComponentConfig.h"

#include <mutex>

namespace controls
{

namespace
{

struct Installed {
    std::mutex mutex;
    ComponentConfig config;
};

Installed& installed()
{
    // Built at the first call, so it is ready even for callers in static constructors.
    static Installed i;
    return i;
}

} // namespace

void SetComponentConfig(const ComponentConfig& config)
{
    std::lock_guard<std::mutex> lock(installed().mutex);
    installed().config = config;
}

ComponentConfig CurrentComponentConfig()
{
    std::lock_guard<std::mutex> lock(installed().mutex);
    return installed().config;
}

} // namespace controls
