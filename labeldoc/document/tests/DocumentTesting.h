#pragma once
// Shared by the document tests: fixture bytes and a scratch folder.
#include <string>

std::string fixtureBytes(const std::string& name);
// A fresh folder for one test, removed with its contents when the object goes.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& path() const { return path_; } // ends in '/'
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};
