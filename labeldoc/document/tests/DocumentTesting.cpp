/*
 * Reads fixture files for the document tests and gives a test a temporary folder that lives as
 * long as its ScratchFolder.
 */
#include "labeldoc/document/tests/DocumentTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

std::string fixtureBytes(const std::string& name)
{
    std::ifstream in(std::string(DOCUMENT_FIXTURE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ScratchFolder::ScratchFolder()
{
    // mkdtemp replaces the X's in place, so it needs a writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "labeldoc-XXXXXX").string();
    path_ = std::string(mkdtemp(tmpl.data())) + "/";
}

ScratchFolder::~ScratchFolder()
{
    // With an error code remove_all reports failure without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ScratchFolder::write(const std::string& name, const std::string& bytes) const
{
    const std::string path = path_ + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}
