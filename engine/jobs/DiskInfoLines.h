#pragma once
// The lines of the DISK_INFO operation. The S/VCD burner reads the disc state from them, so
// the labels (with their blank padding) and the values are fixed; the engine writes and the
// burner parses them through these names only.
#include <cstring>

namespace disk_info_lines
{

// Each line is the label followed by its value.
inline constexpr char kRewritable[] = "CD-RW                : ";
inline constexpr char kTotalCapacity[] = "Total Capacity       : ";
inline constexpr char kMedium[] = "CD-R medium          : ";
inline constexpr char kRecordingSpeed[] = "Recording Speed      : ";
inline constexpr char kEmpty[] = "CD-R empty           : ";
// Only on a disc that is not empty and whose appendable state is known:
inline constexpr char kTocType[] = "Toc Type             : ";
inline constexpr char kSessions[] = "Sessions             : ";
inline constexpr char kLastTrack[] = "Last Track           : ";
inline constexpr char kAppendable[] = "Appendable           : ";
// Only on an appendable disc:
inline constexpr char kLastSessionStart[] = "Start of last session: ";
inline constexpr char kNewSessionStart[] = "Start of new session : ";
inline constexpr char kRemainingCapacity[] = "Remaining Capacity   : ";

// Values of the yes/no lines; "n/a" also stands for any value the drive does not know.
inline constexpr char kYes[] = "yes";
inline constexpr char kNo[] = "no";
inline constexpr char kNotAvailable[] = "n/a";

// The line's value when it carries `label`, else null.
inline const char* valueOf(const char* line, const char* label)
{
    const size_t n = std::strlen(label);
    return (line && std::strncmp(line, label, n) == 0) ? line + n : nullptr;
}

} // namespace disk_info_lines
