#pragma once
// A label-stock INI file read once into memory, looked up with the private-profile rules:
// section and key names without regard to case, names and values trimmed, a value in
// matching quotes loses them, ';' starts a comment line, the first match counts.
#include <map>
#include <string>

class StockIni
{
public:
    // Reads the file: regular files of at most kMaxBytes only. False (and no entries) when the
    // file is missing, of another kind, too large or unreadable.
    bool load(const std::string& path);
    void parse(const std::string& bytes);

    std::string text(const std::string& section, const std::string& key, const std::string& fallback) const;
    // Leading digits after an optional sign; missing or empty gives the fallback.
    int number(const std::string& section, const std::string& key, int fallback) const;

    static constexpr size_t kMaxBytes = 64 * 1024;

private:
    std::map<std::string, std::string> values_; // "section\nkey", lower case
};
