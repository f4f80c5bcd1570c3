#pragma once
// How a toc file names the files of its tracks: relative names are taken from the toc file's
// folder, so names are written relative to that folder when they lie inside it.
#include <string>

// The absolute, normalised folder of a toc file; empty for an empty path.
std::string tocFolderOf(const std::string& tocPath);
// A file name as the reader resolves it: relative names joined to the toc file's folder
// ("-" and absolute names stay).
std::string resolveTocName(const std::string& name, const std::string& tocFolder);
// A file name (relative to the current folder) as a toc file in `tocFolder` must write it:
// relative to that folder when the file lies inside it, else absolute. An empty folder keeps
// the name.
std::string tocNameFor(const std::string& name, const std::string& tocFolder);
