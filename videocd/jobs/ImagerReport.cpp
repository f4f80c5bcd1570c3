/*
 * Sorts the imager's messages into four short lists by kind and joins them into the text of a
 * failure box, a question or a closing note. Each list keeps a limited number of lines and counts
 * the overflow. Lines are joined with a line break in front, and the text builders rely on that.
 */
#include "videocd/jobs/ImagerReport.h"

#include "platform/outside/VcdImager.h"

#include <algorithm>

void ImagerReport::Lines::add(const std::string& text)
{
    if (text.empty() || std::find(kept.begin(), kept.end(), text) != kept.end())
        return;
    // Ten different short texts leave eight lines and a count of 2, shown as "(2 more)". The cut
    // at 511 characters keeps one long message from filling the box.
    if (kept.size() < kMaxLines)
        kept.push_back(text.substr(0, 511));
    else
        ++more;
}

void ImagerReport::Lines::appendTo(std::string& out) const
{
    for (const std::string& line : kept)
        out += "\n" + line;
    if (more)
        out += "\n(" + std::to_string(more) + " more)";
}

void ImagerReport::clear()
{
    *this = ImagerReport();
}

void ImagerReport::add(int kind, const std::string& text)
{
    switch (kind) {
    case VCDIMAGER_CONTENT_LOST:
        lost_.add(text);
        break;
    case VCDIMAGER_ERROR:
    case VCDIMAGER_ASSERT:
        errors_.add(text);
        break;
    case VCDIMAGER_NOT_COMPLIANT:
        notCompliant_.add(text);
        break;
    case VCDIMAGER_WARNING:
        warnings_.add(text);
        break;
    default:
        break;
    }
}

std::string ImagerReport::failureText(const char* fallback) const
{
    std::string text;
    if (!lost_.empty()) {
        text += "\nPart of a movie cannot be read; the disc would lack it:";
        lost_.appendTo(text);
    }
    errors_.appendTo(text);
    notCompliant_.appendTo(text);
    warnings_.appendTo(text);
    // Whatever was added begins with a line break, so the first character is dropped. The fallback
    // must not be null when nothing was kept.
    return text.empty() ? std::string(fallback) : text.substr(1);
}

std::string ImagerReport::notCompliantQuestion() const
{
    std::string text = "The format of these movies is not the disc's; players that keep to the standard may "
                       "not play them:";
    notCompliant_.appendTo(text);
    return text + "\n\nBurn them anyway?";
}

std::string ImagerReport::notes(bool withNotCompliant) const
{
    std::string text;
    if (withNotCompliant)
        notCompliant_.appendTo(text);
    warnings_.appendTo(text);
    // The heading is added only around real lines, so a caller can append the result to its
    // message without a check.
    return text.empty() ? text : "\n\nThe imager warned:" + text;
}
