#pragma once
// Simulated drives: an MMC recorder whose disc lives in an image file.
//
// Drive options (CDSUITE_ASPI entries after "sim:<image>", or DriveOptions::set):
//   media=cdr|cdr74|cdrw    the blank disc made when the image does not exist (cdr)
//   media=rom               the image's disc becomes a pressed disc (stored in the image)
//   media=none              the tray is closed and empty (a test may put a disc in)
//   cdrw-write=0|1          records and blanks CD-RW discs (1)
//   vendor=, product=, revision=   INQUIRY identity (CDSUITE / SIM CD-RW / 1.00)
//   speed=N                 write in real time at N x (75 blocks a second each); 0 = at once
//   max-write-speed=N, max-read-speed=N, buffer=<kB>
//   burn-proof=0|1, sao=0|1, cd-text=0|1, opc=0|1, raw-modes=1,2,3|none, q-format=bcd|binary
//   raw-toc=bcd|binary      READ TOC format 2 numbers (binary)
//   tray=auto|manual        an ejected tray closes by itself after two seconds or on a load
//                           command (auto), or only on a load command (manual)
//   trace=<file>            every command appended to the file
//   bad=<lba>[-<lba>][:<key>/<asc>/<ascq>]   reads of those blocks fail with that sense
//                           (hexadecimal; 3/11/00 unless given); once per range
//   command-set=mmc|yamaha|teac|sony-cdu920|sony-cdu948   the recorder's command set (mmc);
//                           the others are the vendor recorders of vendor/VendorRecorder.h,
//               |cdd2600|ricoh-mp6200|taiyo-yuden|plextor|toshiba   or the vendor commands of
//                           vendor/VendorCommands.h in front of the MMC set
#include "platform/aspi/sim/SimDevice.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace aspi::sim
{

// A new image with a blank disc of `media` ("cdr", "cdr74", "cdrw"); refuses an existing file.
bool createImage(const std::string& path, const std::string& media, std::string& error);

// A drive over the image (created blank when it does not exist).
std::shared_ptr<SimDevice> makeDrive(const std::string& image, const DriveOptions& options,
    const std::string& media, std::shared_ptr<Clock> clock, std::string& error);

// The same from the text options of the environment setting.
std::shared_ptr<Target> openDrive(const std::string& image,
    const std::vector<std::pair<std::string, std::string>>& options, std::string& error);

} // namespace aspi::sim
