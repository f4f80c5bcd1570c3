#pragma once
// Object lists outside the document: the ".lay" layout file (one page's objects) and the
// clipboard's "CF_ZVD" content are one archive holding one list, numbered from 1.
#include "labeldoc/document/CoverPage.h"

#include <string>

std::string ObjectListBytes(const CObList& list);
// Appends the objects to `list`; FALSE (and nothing appended) when the bytes are not a sound
// list of drawing objects.
BOOL ObjectListFromBytes(const void* data, size_t size, CObList& list);

// Writes the page's objects to "<folder><name>.lay", replacing a file there only once it is
// complete; "Export layout file error!" and FALSE when it cannot.
BOOL WriteLayoutFile(const CCoverPage& page, const CString& folder, const CString& name);
// Reads a layout file (a regular file of at most kMaxLayoutBytes) into `list`. `unsound`, when
// given, tells a file that was read but is no sound list (damaged, or holding a value past the
// limits a document keeps) from one that could not be read.
BOOL ReadLayoutFile(const CString& path, CObList& list, bool* unsound = nullptr);
constexpr size_t kMaxLayoutBytes = 64u << 20;
