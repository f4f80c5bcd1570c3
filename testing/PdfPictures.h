#pragma once
// The pictures of a PDF as poppler's pdfimages lists them: the width and height of each, in
// the order of the pages.
#include <QProcess>
#include <QString>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support
{

inline std::vector<std::pair<int, int>> pdfPictures(const std::string& pdf)
{
    QProcess p;
    p.start("pdfimages", { "-list", QString::fromStdString(pdf) });
    p.waitForFinished(120000);
    std::istringstream lines(p.readAllStandardOutput().toStdString());
    std::vector<std::pair<int, int>> found;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int page = 0, num = 0, w = 0, h = 0;
        std::string type;
        if (fields >> page >> num >> type >> w >> h && type == "image")
            found.emplace_back(w, h);
    }
    return found;
}

} // namespace testing_support
