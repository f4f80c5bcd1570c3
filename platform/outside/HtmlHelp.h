#pragma once
// HTML Help: a program's help ships as HTML in a folder named after its help file
// ("MorvellHelp.chm" -> the folder "MorvellHelp" beside the program), and a topic opens
// with the desktop's handler for web pages (xdg-open).
#include "platform/win/wintypes.h"

#include <string>
#include <vector>

#define HH_DISPLAY_TOPIC 0x0000

// HH_DISPLAY_TOPIC of "<folder>/<name>.chm::/<topic>" opens "<folder>/<name>/<topic>".
// A missing topic, or a desktop without a handler, is reported in a message box. There
// is no help window of ours: the result is always NULL.
HWND HtmlHelp(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

namespace outside
{

// The file of a help topic "<folder>/<name>.chm::/<topic>[>window]"; empty when the text
// names no topic of a ".chm" file.
std::string HelpTopicFile(const std::string& helpTopic);

// Opens a file or URL with the desktop's handler; false with the reason when the handler
// cannot be started or reports, within a moment, that it could not open it (no program on
// the desktop for such files). It is not waited for beyond that.
bool OpenWithDesktop(const std::string& target, std::string* error = nullptr);

// The program and first arguments OpenWithDesktop runs, the target following them
// (default: xdg-open). Returns the previous setting.
std::vector<std::string> SetDesktopOpener(std::vector<std::string> argv);

} // namespace outside
