#pragma once
// Reading what `vcdxbuild --gui --progress` writes: one XML element per line on standard
// output (<log level="...">text</log>, <progress operation="..." position="n" size="n" />),
// plus plain lines of the libraries under it on either stream.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace outside
{

// Message kinds of the imager's registered message, in the order the caller knows them.
enum ImagerKind {
    kImagerDebug = 1,
    kImagerStatus = 2,
    kImagerWarning = 3,
    kImagerError = 4,
    kImagerAssert = 5,
    kImagerProgress = 6,
    kImagerVersion = 7,
};

struct VcdxbuildEvent {
    enum class Type { Log, Progress };
    Type type = Type::Log;
    int kind = kImagerStatus; // Log: one of the ImagerKind text kinds
    std::string text; // Log: the message, entities decoded
    std::string operation; // Progress: "scan" or "write"
    std::string id; // Progress: item id of a scan
    long long position = 0; // Progress
    long long size = 0; // Progress
};

class VcdxbuildOutputParser
{
public:
    // One line of standard output; an event when the line completes one. A <log> element
    // whose text runs over several lines is kept until its end tag.
    std::optional<VcdxbuildEvent> outputLine(std::string_view line);
    // One line of standard error (libxml2 and the disc libraries write there).
    std::optional<VcdxbuildEvent> errorLine(std::string_view line);

private:
    std::string pendingLog_;
    bool inLog_ = false;
};

// Replaces the five predefined entities and numeric character references; anything else
// is kept as written.
std::string DecodeXmlText(std::string_view text);

// A <sequence-item> or <segment-item> of a VideoCD XML document: its id and the file it
// names (entities decoded).
struct VcdItem {
    std::string id;
    std::string src;
    bool segment = false;
};
// The items in document order (comments are skipped), which vcdxbuild scans one after the
// other; its tracks 2 on hold the sequence items in this order.
std::vector<VcdItem> VcdItems(std::string_view xml);
int CountVcdItems(std::string_view xml);

// What one of vcdxbuild's texts says about the image it builds.
enum class ImagerConcern {
    None,
    ContentLost, // part of a movie is left out of the image (stream bytes ignored)
    NotCompliant, // a movie's format is not the disc type's (players may refuse it)
    Quiet, // a remark on the description's own texts (a label in lower case): not shown
};
struct ImagerRemark {
    ImagerConcern concern = ImagerConcern::None;
    bool aboutMovie = false; // said of the item being scanned or the track being written
};
// Judges a text of `kind` (warnings, errors, and the status line of each track written).
ImagerRemark JudgeImagerText(int kind, std::string_view text);
// The track of "writing track N, ..." (0 for other texts).
int WrittenTrack(std::string_view text);
// The picture format of a track line whose format vcdxbuild does not know
// ("NTSC UNKNOWN (640x480/25.00fps)"); empty for any other text.
std::string UnknownVideoFormat(std::string_view text);

// Overall percentage of an image build from the scan and write progress elements:
// the scan of all items fills the first half, the write the second. Never goes back.
class ImagerProgress
{
public:
    explicit ImagerProgress(int itemCount)
        : itemCount_(itemCount)
    {
    }
    // The percentage after this element (0..100).
    int update(const VcdxbuildEvent& progress);
    int percent() const { return percent_; }

private:
    int itemCount_;
    int itemsDone_ = 0;
    std::string currentId_;
    int percent_ = 0;
};

} // namespace outside
