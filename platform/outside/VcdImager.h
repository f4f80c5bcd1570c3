#pragma once
// The VideoCD imager: builds a CUE/BIN image from a VideoCD XML description with Debian's
// vcdxbuild and reports status texts and percentages to a window through a registered
// message. The program reaches it through the export vqVCDxBuild of the outside library
// "KavoraVcdImager" (libkavoravcdimager.so beside the program, opened with LoadLibrary).
#include "platform/win/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Argument block of vqVCDxBuild, filled by the caller.
struct VcdImagerArgs {
    char xmlPath[MAX_PATH]; // the VideoCD XML description
    int32_t reserved; // 0; not read
    char cuePath[MAX_PATH]; // CUE file to build
    char binPath[MAX_PATH]; // BIN file to build; the CUE names it as given here
    int32_t options[8]; // 0, 0, 0, 1, 0, 0, 0, 0; not read
};
static_assert(sizeof(VcdImagerArgs) == 816);
static_assert(offsetof(VcdImagerArgs, cuePath) == 264);
static_assert(offsetof(VcdImagerArgs, binPath) == 524);
static_assert(offsetof(VcdImagerArgs, options) == 784);

// Record of a progress message (kind 6).
struct VcdImagerProgress {
    BYTE status; // 0: a progress record
    BYTE operation; // 1 scanning the movies, 2 writing the image
    BYTE reserved[7];
    signed char percent; // of the whole build, 0..100
};
static_assert(sizeof(VcdImagerProgress) == 10);
static_assert(offsetof(VcdImagerProgress, percent) == 9);

// Kinds (first message parameter); the second is a zero-terminated text for 1..5 and
// 7..9, a VcdImagerProgress* for 6, valid only during the call. A warning or error about
// one movie begins with the movie's path as the description names it and ": ".
enum {
    VCDIMAGER_DEBUG = 1,
    VCDIMAGER_STATUS = 2,
    VCDIMAGER_WARNING = 3,
    VCDIMAGER_ERROR = 4,
    VCDIMAGER_ASSERT = 5,
    VCDIMAGER_PROGRESS = 6,
    VCDIMAGER_VERSION = 7,
    // Part of a movie could not be read and would be missing: no image is made.
    VCDIMAGER_CONTENT_LOST = 8,
    // A movie's format is not the disc type's (sampling rate, bit rate, picture size): the
    // image is made, but players that keep to the standard may refuse the movie.
    VCDIMAGER_NOT_COMPLIANT = 9,
};

// Results of vqVCDxBuild.
enum {
    VCDIMAGER_BAD_PARAMETERS = -1,
    VCDIMAGER_BUILT = 0,
    VCDIMAGER_CANCELLED = 1,
    VCDIMAGER_BUILT_WITH_WARNINGS = 2,
    VCDIMAGER_FAILED = 3, // vcdxbuild refused the description or failed, part of a movie
                          // would be missing, or a movie changed meanwhile; the texts say why
    VCDIMAGER_CANNOT_RUN = 4, // vcdxbuild is missing, the image files may not be written
                              // ("Access to ... was denied."), the image folder cannot be
                              // written, or the library was not opened with LoadLibrary
};

// Export of libkavoravcdimager.so. Runs on the calling thread until the image is built,
// sending the registered message `messageName` to `notifyWindow` meanwhile (from another
// thread than the window's, the send waits for the window). A non-zero `*cancel` (read
// while vcdxbuild runs; may be null) stops it. On any result but 0 and 2 no image file is
// created and existing files of those names are left as they were. The CUE and BIN paths may
// be symbolic links: the files they lead to are replaced, and new files keep the old ones'
// permissions. A read-only CUE or BIN is refused before anything is built.
extern "C" int vqVCDxBuild(HWND notifyWindow, const char* messageName, VcdImagerArgs* args, int* cancel);
typedef int (*VqVCDxBuildProc)(HWND, const char*, VcdImagerArgs*, int*);

namespace outside
{

// What shows a change of a file: its size, modification and change times (nanoseconds).
struct FileStamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t modified = 0;
    int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};
// Follows links; a missing or unreadable file gives exists == false.
FileStamp StampFile(const std::string& path);

// Called after each move of a finished image's files into place, on the building thread (a
// test looks at the files as a crash at that point would leave them); none by default.
void SetImageMoveObserver(std::function<void()> observer);

// The build itself, with the notification as a plain callback (kind, text or record).
int BuildVcdImage(const VcdImagerArgs& args, const int* cancel,
    const std::function<void(int kind, const void* data)>& notify);

} // namespace outside
