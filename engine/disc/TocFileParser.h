#pragma once
// The toc-file reader: parses an open toc file into a new Toc, null on any error. Every
// error met is reported (the parser recovers after syntax errors) before the file is
// refused. Relative file names are taken relative to the toc file's folder.
#include <cstddef>
#include <cstdio>

class Toc;

Toc* readTocFile(std::FILE* file, const char* path);
// The same for toc text in memory; `path` names it in messages and anchors relative names.
Toc* parseTocText(const char* text, size_t length, const char* path);
