/*
 * Puts files into a track list and turns a refusal into a short reason. An insertion checks for
 * room, then looks at the path, and only then hands it to the list, so a full list or an absent
 * file is settled before the list is asked. When the list refuses, the decoder's hint comes first;
 * without one, a path that would not open is examined again to word the reason.
 */
#include "writer/TrackInsertion.h"

#include "platform/outside/LocalFiles.h"
#include "platform/outside/audio/AudioTypes.h"

#include <cctype>

namespace writer
{

namespace
{

// What is wrong with a path that names nothing to open.
std::string missingReason(const outside::LocalFileFacts& facts)
{
    switch (facts.missing) {
    case outside::LocalMissing::BrokenLink:
        return "the link is broken";
    case outside::LocalMissing::LinkLoop:
        return "the links loop";
    case outside::LocalMissing::Denied:
        return "permission denied";
    default:
        return {};
    }
}

} // namespace

std::string localPathTrouble(const std::string& path)
{
    const outside::LocalFileFacts facts = outside::ExamineLocalPath(path);
    switch (facts.kind) {
    case outside::LocalKind::Folder:
        return "it is a folder";
    case outside::LocalKind::Other:
        return "it is a special file: a pipe, a device or a socket";
    case outside::LocalKind::Missing:
        return missingReason(facts);
    case outside::LocalKind::Regular:
        break;
    }
    // A regular file that cannot be opened: the system's reason ("permission denied").
    std::string error;
    if (outside::LocalFileInput::open(path, &error))
        return {};
    const std::string prefix = path + ": ";
    // For the path "a.mp3", the error "a.mp3: Permission denied" becomes "permission denied"; an
    // error without that prefix is kept whole.
    std::string reason = error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
    // An empty reason has no first character to change, and tolower needs the cast because a
    // negative char is undefined for it.
    if (!reason.empty())
        reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

std::string trackRefusalReason(const std::string& path, const audio::AudioError& why)
{
    if (!why.hint.empty())
        return why.hint;
    return why.kind == audio::AudioFailure::Open ? localPathTrouble(path) : std::string();
}

TrackInsertion::Result TrackInsertion::insert(const std::string& path, int position, std::string* why)
{
    // Cleared first, so that Full and Inserted leave no reason from an earlier call.
    why->clear();
    if (list_.count() >= kMaxTracks)
        return Result::Full;
    const outside::LocalFileFacts facts = outside::ExamineLocalPath(path);
    // A path that cannot be looked at for want of permission is there, but refused.
    if (facts.kind == outside::LocalKind::Missing && facts.missing != outside::LocalMissing::Denied) {
        *why = missingReason(facts);
        return Result::Missing;
    }
    audio::AudioError error;
    if (list_.insert(path, position, &error))
        return Result::Inserted;
    *why = trackRefusalReason(path, error);
    return Result::Refused;
}

} // namespace writer
