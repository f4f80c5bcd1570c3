#pragma once
// The toc-file reader: parses an open toc file into a new Toc, null on any error.
#include <cstdio>

class Toc;

Toc* readTocFile(std::FILE* file, const char* path);
