#pragma once
// Message boxes answered by their text, as a user reads a box before choosing a button.
#include "platform/win/MessageBox.h"

#include <functional>
#include <string>
#include <vector>

namespace gui_test
{

// While it lives, every box is recorded and answered by a function of its text (none, or an
// answer of 0: the box's default button). The function may pump events first, as a user who
// waits before answering.
class AnsweringBoxes
{
public:
    using Answer = std::function<int(const std::string& text)>;
    explicit AnsweringBoxes(Answer answer = {})
        : answer_(std::move(answer))
    {
        previous_
            = platform::SetMessageBoxHandler([this](HWND, const char* text, const char* caption, UINT type) {
                  shown.push_back({ text ? text : "", caption ? caption : "", type });
                  const int given = answer_ ? answer_(shown.back().text) : 0;
                  return given ? given : platform::DefaultMessageBoxButton(type);
              });
    }
    ~AnsweringBoxes() { platform::SetMessageBoxHandler(previous_); }
    AnsweringBoxes(const AnsweringBoxes&) = delete;
    AnsweringBoxes& operator=(const AnsweringBoxes&) = delete;

    struct Box {
        std::string text, caption;
        UINT type;
    };
    std::vector<Box> shown;
    std::vector<std::string> texts() const
    {
        std::vector<std::string> t;
        for (const Box& b : shown)
            t.push_back(b.text);
        return t;
    }
    bool showed(const std::string& text) const
    {
        for (const Box& b : shown)
            if (b.text == text)
                return true;
        return false;
    }

private:
    Answer answer_;
    platform::MessageBoxHandler previous_;
};

// An answer that gives `button` to the boxes whose text is `text` and the default to others.
inline AnsweringBoxes::Answer answerBox(std::string text, int button)
{
    return [text = std::move(text), button](const std::string& shown) { return shown == text ? button : 0; };
}

} // namespace gui_test
