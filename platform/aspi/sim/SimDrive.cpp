/*
 * Turns an image path and options into a simulated drive. openDrive sorts the text options into
 * DriveOptions, a medium and a command set name, then hands over to the builder for a command
 * chain, a vendor recorder or the plain MMC set. makeDrive serves the last case and first creates
 * a blank image through createImage when the path does not exist. A drive is constructed only
 * after its image has been opened.
 */
#include "platform/aspi/sim/SimDrive.h"

#include "platform/aspi/sim/Mmc.h"
#include "platform/aspi/sim/vendor/VendorCommands.h"
#include "platform/aspi/sim/vendor/VendorRecorder.h"

#include <filesystem>

namespace aspi::sim
{

bool createImage(const std::string& path, const std::string& media, std::string& error)
{
    Disc disc;
    if (!blankDisc(media, disc)) {
        error = "unknown media '" + media + "' (cdr, cdr74, cdrw or rom)";
        return false;
    }
    return ImageFile::create(path, disc, error) != nullptr;
}

std::shared_ptr<SimDevice> makeDrive(const std::string& path, const DriveOptions& options,
    const std::string& media, std::shared_ptr<Clock> clock, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !createImage(path, media.empty() ? "cdr" : media, error))
        return nullptr;
    auto image = ImageFile::open(path, error);
    if (!image)
        return nullptr;
    return std::make_shared<SimDevice>(
        std::move(image), std::make_unique<Mmc>(options), options, std::move(clock));
}

std::shared_ptr<Target> openDrive(const std::string& path,
    const std::vector<std::pair<std::string, std::string>>& options, std::string& error)
{
    DriveOptions o;
    std::string media;
    std::string commandSet = "mmc";
    for (const auto& [key, value] : options) {
        if (key == "command-set") {
            commandSet = value;
            continue;
        }
        // Every entry but command-set passes through DriveOptions::set in list order, media
        // included; the first one refused ends the call.
        if (!o.set(key, value, error))
            return nullptr;
        // The value none is not a disc type, so without another media entry makeDrive still blanks
        // a new image as cdr.
        if (key == "media" && value != "none")
            media = value;
    }
    if (isCommandChainName(commandSet))
        return makeChainedDrive(path, commandSet, o, media, nullptr, error);
    if (commandSet != "mmc") {
        VendorFamily family;
        if (!vendorFamilyByName(commandSet, family)) {
            error = "unknown command set '" + commandSet + "'";
            return nullptr;
        }
        return makeVendorDrive(path, family, o, media, nullptr, nullptr, error);
    }
    return makeDrive(path, o, media, nullptr, error);
}

} // namespace aspi::sim
