#pragma once
// Reading what `vcdxbuild --gui --progress` writes: one XML element per line on standard
// output (<log level="...">text</log>, <progress operation="..." position="n" size="n" />),
// plus plain lines of the libraries under it on either stream.
#include <optional>
#include <string>
#include <string_view>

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

// Number of <sequence-item> and <segment-item> elements of a VideoCD XML document
// (comments are skipped), which vcdxbuild scans one after the other.
int CountVcdItems(std::string_view xml);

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
