#pragma once
// Version resources of run-time modules: GetFileVersionInfoSize, GetFileVersionInfo and
// VerQueryValue.
//
// A module carries its version resource in the ELF section ".suite_version": a list of
// zero-terminated (query path, value) text pairs ended by an empty path, for example
//
//     SUITE_VERSION_RESOURCE("\\VarFileInfo\\Translation\0" "040904B0\0"
//                            "\\StringFileInfo\\040904B0\\FileVersion\0" "4.60\0");
//
// The translation value is one or more eight-digit hexadecimal language/code-page pairs
// separated by blanks; VerQueryValue returns it as binary WORD pairs, the way Windows
// does. Reading a resource never loads or runs the module.
#include "platform/win/wintypes.h"

#define SUITE_VERSION_SECTION ".suite_version"
#define SUITE_VERSION_RESOURCE(pairs)                                                                        \
    extern "C" __attribute__((section(SUITE_VERSION_SECTION), used, visibility("default")))                  \
    const char suiteVersionResource[]                                                                        \
        = pairs "\0"

// Size of the version block of the module at `fileName` (resolved like LoadLibrary), or 0
// when the file has no version resource.
DWORD GetFileVersionInfoSize(LPCSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD length, LPVOID data);
// Query paths: "\VarFileInfo\Translation" (binary language/code-page pairs, length in
// bytes) and "\StringFileInfo\<lang><codepage>\<Name>" (text, length in characters with
// the terminating zero), matched without regard to case.
BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);
