#pragma once
// Disc paths of the data layout: the root is "\", a child's path is its parent's path, a
// backslash unless the parent is the root, and its name. Names are case-sensitive UTF-8 of 1 to
// 255 bytes; "\", "/", ".", ".." and control bytes below 0x20 are not names.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace writer
{

constexpr size_t kMaxNameBytes = 255;

bool isValidName(std::string_view name);
// A name for a file or folder found on a local disc or in an imported session: "\" and bytes
// that are not UTF-8 become "_"; "" for names that cannot be made valid ("." and "..").
std::string sanitizedName(std::string_view name);
// `name`, or when `taken` says it is in use, the first free "stem~N.ext" (N from 1), cut to
// stay within kMaxNameBytes: two local names that clean up alike both keep their entry.
std::string uniqueName(const std::string& name, const std::function<bool(const std::string&)>& taken);
// The names along a disc path ("\" gives none); false for a malformed path or a bad name.
bool splitDiscPath(std::string_view path, std::vector<std::string>* names);
// The path of `name` inside the folder `parent`.
std::string childDiscPath(std::string_view parent, std::string_view name);

} // namespace writer
