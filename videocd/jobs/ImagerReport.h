#pragma once
// What the imager said while it built an image, sorted by what it means for the disc: lines
// that explain a failure, movies players may refuse (asked about before a burn), and the
// other warnings (shown with the end of the road).
#include <string>
#include <vector>

class ImagerReport
{
public:
    void clear();
    // A text of the imager's message `kind` (VCDIMAGER_WARNING ... VCDIMAGER_NOT_COMPLIANT);
    // status, progress and debug texts are not kept.
    void add(int kind, const std::string& text);

    bool notCompliant() const { return !notCompliant_.empty(); }
    // The box of a failed build: what the imager said, or `fallback` when it said nothing.
    std::string failureText(const char* fallback) const;
    // The question before burning movies whose format is not the disc type's.
    std::string notCompliantQuestion() const;
    // The warnings to show after the road's own message ("" when none); the formats
    // players may refuse too when `withNotCompliant`.
    std::string notes(bool withNotCompliant) const;

    // Lines of one kind kept; the rest are counted.
    static constexpr size_t kMaxLines = 8;

private:
    struct Lines {
        std::vector<std::string> kept;
        size_t more = 0;
        void add(const std::string& text);
        void appendTo(std::string& out) const;
        bool empty() const { return kept.empty(); }
    };
    Lines lost_, errors_, notCompliant_, warnings_;
};
