// Names shortened in the middle and boxes held to what a person can read, for every box of
// every program.
#include "platform/win/DisplayText.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const std::string kEllipsis = "\xE2\x80\xA6";

// Whether `s` is well-formed UTF-8, and its number of characters.
bool validUtf8(const std::string& s, size_t* chars)
{
    *chars = 0;
    for (size_t i = 0; i < s.size(); ++(*chars)) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace

TEST(DisplayText, LongNamesAreShortenedInTheMiddleBetweenCharacters)
{
    const std::string star = "\xE2\x98\x85"; // 3 bytes
    std::string stars;
    for (int i = 0; i < 1000; ++i)
        stars += star;
    std::string eAcute20;
    for (int i = 0; i < 20; ++i)
        eAcute20 += "\xC3\xA9";
    const struct {
        const char* what;
        std::string text;
        size_t max;
        std::string head, tail; // what the shortened text starts and ends with
    } cases[] = {
        { "ASCII", std::string(50, 'a') + std::string(50, 'b'), 11, "aaaaa", "bbbbb" },
        { "three-byte characters", stars + "x", 11, star + star + star + star + star,
            star + star + star + star + "x" },
        { "two-byte characters", std::string(40, 'z') + eAcute20, 9, "zzzz", eAcute20.substr(0, 8) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = platform::ShortenMiddle(c.text, c.max);
        size_t chars = 0;
        ASSERT_TRUE(validUtf8(out, &chars)) << out;
        EXPECT_EQ(chars, c.max);
        EXPECT_EQ(out.rfind(c.head + kEllipsis, 0), 0u) << out;
        EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail) << out;
    }
    EXPECT_EQ(platform::ShortenMiddle("short", 11), "short");
    EXPECT_EQ(platform::ShortenMiddle("exactly-11!", 11), "exactly-11!");
}

TEST(DisplayText, BoxesShowShortTextAsItIsAndBoundLongWordsLinesAndLineCounts)
{
    const std::string word(300, 'w');
    const std::string sentence = "Error reading file: /home/user/My Music/track one.mp3\r\n\r\nIt changed.";
    EXPECT_EQ(platform::BoundDisplayText(sentence), sentence);
    EXPECT_EQ(platform::BoundDisplayText(""), "");

    // A long word keeps the words around it and its own two ends.
    const std::string withWord
        = platform::BoundDisplayText("File not found : /m/" + word + ".mp3 (gone)\nnext");
    EXPECT_EQ(withWord.rfind("File not found : /m/www", 0), 0u) << withWord;
    EXPECT_NE(withWord.find("www.mp3 (gone)\nnext"), std::string::npos) << withWord;
    size_t chars = 0;
    EXPECT_TRUE(validUtf8(withWord, &chars));
    EXPECT_LT(chars, 17 + platform::kDisplayWordChars + 20);

    // A line of many short words is held as a whole.
    std::string many;
    for (int i = 0; i < 500; ++i)
        many += "name ";
    const std::string line = platform::BoundDisplayText(many);
    ASSERT_TRUE(validUtf8(line, &chars));
    EXPECT_EQ(chars, platform::kDisplayLineChars);

    // Past the line count one "…" stands for the rest.
    std::string lines;
    for (int i = 0; i < 1000; ++i)
        lines += "line " + std::to_string(i) + "\n";
    const std::string bounded = platform::BoundDisplayText(lines);
    EXPECT_NE(bounded.find("line 59\n"), std::string::npos);
    EXPECT_EQ(bounded.find("line 60"), std::string::npos);
    EXPECT_EQ(bounded.substr(bounded.size() - kEllipsis.size()), kEllipsis);
}

// What the programs meet: a report naming a playlist entry of 10 MB. The box (and whatever
// handler shows it) gets a few hundred characters holding both ends of the name.
TEST(DisplayText, EveryMessageBoxGetsTheBoundedText)
{
    platform::ScriptedMessageBoxes boxes;
    const std::string name = "/music/" + std::string(10 << 20, 'n') + "/end.mp3";
    MessageBox(nullptr, ("File not found : " + name).c_str(), ("Cantrel " + name).c_str(), MB_OK);
    const auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 1u);
    const std::string& text = shown[0].text;
    EXPECT_LT(text.size(), 1000u);
    EXPECT_EQ(text.rfind("File not found : /music/nnn", 0), 0u);
    EXPECT_NE(text.find(kEllipsis), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 12), "nnnn/end.mp3");
    EXPECT_LT(shown[0].caption.size(), 1000u);
    EXPECT_EQ(shown[0].caption.rfind("Cantrel /music/", 0), 0u);
}
