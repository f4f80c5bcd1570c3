#pragma once
// Archives over bytes in memory: the clipboard, layout files, tests and undo snapshots.
#include "platform/mfc/afxarch.h"

#include <functional>
#include <string>

std::string StoreToBytes(const std::function<void(CArchive&)>& store);
// FALSE when loading threw; the exception is consumed.
BOOL LoadFromBytes(const void* data, size_t size, const std::function<void(CArchive&)>& load);
