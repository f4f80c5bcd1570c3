/*
 * Turns a help topic into the path of an ordinary file and hands that file to the desktop's
 * handler. HtmlHelp drives the sequence: HelpTopicFile maps the text to a path, the path is
 * checked on disk, and OpenWithDesktop runs the opener with the path as its last argument. The
 * opener command is shared by the whole process, so it is read and replaced under openerLock.
 */
#include "platform/outside/HtmlHelp.h"

#include "platform/outside/ChildProcess.h"
#include "platform/win/MessageBox.h"

#include <cctype>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace outside
{

namespace
{

std::mutex openerLock;
std::vector<std::string> opener = { "xdg-open" };

bool endsWithChm(const std::string& s)
{
    if (s.size() < 4)
        return false;
    std::string ext = s.substr(s.size() - 4);
    for (auto& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".chm";
}

} // namespace

// "docs/App.chm::/a/b.htm>main" is split at "::", loses ">main" and the leading slash, and gives
// "docs/App/a/b.htm". The extension matches in any letter case.
std::string HelpTopicFile(const std::string& helpTopic)
{
    size_t sep = helpTopic.find("::");
    if (sep == std::string::npos)
        return {};
    std::string chm = helpTopic.substr(0, sep);
    std::string topic = helpTopic.substr(sep + 2);
    topic = topic.substr(0, topic.find('>'));
    while (!topic.empty() && topic.front() == '/')
        topic.erase(0, 1);
    if (!endsWithChm(chm) || topic.empty())
        return {};
    return chm.substr(0, chm.size() - 4) + "/" + topic;
}

bool OpenWithDesktop(const std::string& target, std::string* error)
{
    std::vector<std::string> argv;
    {
        // Takes a copy, so the lock is not held while the handler gets its two seconds to fail.
        std::lock_guard<std::mutex> lock(openerLock);
        argv = opener;
    }
    argv.push_back(target);
    // xdg-open ends at once when nothing opens the file; a handler it runs itself may keep it.
    return StartDesktopHandler(argv, 2000, error);
}

std::vector<std::string> SetDesktopOpener(std::vector<std::string> argv)
{
    std::lock_guard<std::mutex> lock(openerLock);
    // After the swap `argv` holds the previous command.
    std::swap(opener, argv);
    return argv;
}

} // namespace outside

HWND HtmlHelp(HWND caller, LPCSTR file, UINT command, DWORD_PTR)
{
    if (command != HH_DISPLAY_TOPIC || !file)
        return nullptr;
    std::string topic = outside::HelpTopicFile(file);
    std::error_code ec;
    // With an error code passed in, a failing lookup counts as a missing file instead of throwing.
    if (topic.empty() || !fs::is_regular_file(topic, ec)) {
        std::string text
            = "The help topic could not be found:\n" + (topic.empty() ? std::string(file) : topic);
        MessageBox(caller, text.c_str(), "Help", MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    // An absolute path cannot be read as an option of the handler.
    std::string error;
    if (!outside::OpenWithDesktop(fs::absolute(topic, ec).string(), &error)) {
        std::string text = "The help topic could not be opened:\n" + topic + "\n\n" + error;
        MessageBox(caller, text.c_str(), "Help", MB_OK | MB_ICONWARNING);
    }
    return nullptr;
}
