#pragma once
// Why a picture file was not loaded, in a sentence for the user: the file cannot be opened,
// is empty, holds another kind of picture than its name says (one the library reads, or one it
// does not), is too large (for the library, or for the memory free), or is damaged.
#include <string>

// The kinds of picture file the library reads, for the sentences below.
extern const char kReadableKinds[];

// After a load by format id failed: the file at path is looked at again (its first bytes and
// its size); decoderText is the codec's last-error text, and the size refusal of the load, if
// any, comes from image_limits::LastRefusal().
std::string DescribeLoadRefusal(const char* path, int formatId, const char* decoderText);
// A file refused by its name's extension (lower case, "" for none), before it is opened.
std::string DescribeRefusedExtension(const std::string& extension);
