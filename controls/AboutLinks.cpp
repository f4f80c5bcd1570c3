/*
 * Reads up to eight link addresses from a text file and hands the first two to the About box's
 * three link controls. A line's position alone decides which link gets it.
 */
#include "controls/AboutLinks.h"

#include "controls/ProgramFolder.h"
#include "platform/outside/skin/SkinKit.h"
#include "platform/win/Files.h"

#include <cstdio>

void ReadLinksFileAt(const char* path, CString lines[kLinkCount])
{
    FILE* f = std::fopen(platform::LocalPath(path).c_str(), "r");
    if (!f)
        return;
    for (int i = 0; i < kLinkCount; ++i) {
        char line[MAX_PATH] = {};
        // A line longer than 259 characters continues in the next entry and shifts those after it.
        if (std::fgets(line, sizeof line, f))
            lines[i] = line;
    }
    std::fclose(f);
}

void ReadLinksFile(CString lines[kLinkCount])
{
    ReadLinksFileAt(GetProgramDir() + "links.txt", lines);
}

void SetUpAboutLinks(CHyperlinkStatic& credit, CHyperlinkStatic& support, CHyperlinkStatic& home)
{
    // Entries start empty, so an unread line gives its link an empty address.
    CString lines[kLinkCount];
    ReadLinksFile(lines);
    const struct {
        CHyperlinkStatic& link;
        const CString& url;
    } links[] = { { credit, lines[0] }, { support, lines[1] }, { home, lines[0] } };
    for (const auto& l : links) {
        l.link.SetUrl((LPCTSTR)l.url);
        l.link.SetUnderlineMode(1);
        SkinRemoveFromWindow(l.link.m_hWnd);
    }
}
