#pragma once
// The tables that the resource compiler (tools/rescomp) generates from a resource script,
// and the registry through which the loaders (LoadString, LoadMenu, dialog creation,
// FindResource...) find them. Generated files register one module each at start-up;
// lookups search the modules in registration order.
//
// This header is included by generated code: it holds plain aggregates only.
#include <cstddef>
#include <cstdint>

namespace mfc_res
{

// A resource name: a number, or (when `name` is set) a string name such as "IDR_MAIN".
struct ResName {
    uint32_t id;
    const char* name;
};

struct DialogControl {
    const char* className; // "Button", "Edit", "Static", "ComboBox", "ListBox", "SysListView32"...
    const char* text; // UTF-8; for icon and bitmap statics the image's resource name
    uint32_t textId; // numeric image id of ICON controls (text is null then), else 0
    int32_t id; // control id (-1 = IDC_STATIC)
    uint32_t style;
    uint32_t exStyle;
    int16_t x, y, cx, cy; // dialog units
};

struct Dialog {
    ResName name;
    bool extended; // DIALOGEX
    uint32_t style;
    uint32_t exStyle;
    int16_t x, y, cx, cy; // dialog units; cx, cy are the client area
    const char* caption;
    int pointSize; // 0 = no FONT statement
    const char* fontFace;
    int fontWeight;
    bool fontItalic;
    ResName menu; // id 0 and no name = none
    const char* windowClass; // CLASS statement, or null
    const DialogControl* controls;
    int controlCount;
};

// Menu item flags as MF_* values: MF_POPUP 0x10, MF_GRAYED 0x1, MF_CHECKED 0x8,
// MF_SEPARATOR 0x800, MF_MENUBARBREAK 0x20, MF_MENUBREAK 0x40, MF_HELP 0x4000.
struct MenuItem {
    const char* text;
    uint32_t id;
    uint32_t flags;
    const MenuItem* children; // popup items
    int childCount;
};

struct Menu {
    ResName name;
    const MenuItem* items;
    int itemCount;
};

struct StringEntry {
    uint32_t id;
    const char* text;
};

// Accelerator entry as in ACCEL: fVirt flags FVIRTKEY 1, FNOINVERT 2, FSHIFT 4,
// FCONTROL 8, FALT 16; key is a virtual-key code or a character.
struct Accel {
    uint8_t flags;
    uint16_t key;
    uint16_t cmd;
};

struct AccelTable {
    ResName name;
    const Accel* entries;
    int count;
};

// Raw resources: icons, cursors and bitmaps keep the bytes of their whole file
// (.ico, .cur, .bmp with its file header); other types (WAVE, RCDATA, user types) too.
struct Blob {
    ResName type; // RT_* number, or a user type name
    ResName name;
    const unsigned char* data;
    size_t size;
};

struct VersionString {
    const char* block; // "040904b0"
    const char* key;
    const char* value;
};

struct VersionInfo {
    ResName name;
    uint16_t fileVersion[4];
    uint16_t productVersion[4];
    uint32_t fileFlagsMask, fileFlags, fileOS, fileType, fileSubtype;
    const VersionString* strings;
    int stringCount;
    const uint16_t* translations; // pairs (language, code page)
    int translationCount; // number of uint16 values
};

// Initial strings of combo and list boxes (DLGINIT).
struct DlgInitEntry {
    uint32_t dialogId;
    int32_t controlId;
    uint32_t message; // CB_ADDSTRING or LB_ADDSTRING
    const char* text;
};

struct Module {
    const char* scriptName;
    const Dialog* dialogs;
    int dialogCount;
    const Menu* menus;
    int menuCount;
    const StringEntry* strings;
    int stringCount;
    const AccelTable* accelerators;
    int acceleratorCount;
    const Blob* blobs;
    int blobCount;
    const VersionInfo* versions;
    int versionCount;
    const DlgInitEntry* dlgInit;
    int dlgInitCount;
};

// Called by the generated code's static registrar.
void registerModule(const Module* module);
void unregisterModule(const Module* module);

// Lookups over every registered module. A name with `name` set matches by string
// (case-insensitive); otherwise by number.
const Dialog* findDialog(ResName name);
const Menu* findMenu(ResName name);
const char* findString(uint32_t id);
const AccelTable* findAccelerators(ResName name);
const Blob* findBlob(ResName type, ResName name);
const VersionInfo* findVersion(ResName name);
// DLGINIT strings of one dialog, in order; returns the count written (up to max).
int findDlgInit(uint32_t dialogId, const DlgInitEntry** out, int max);

// Adds a module for the registrar object of generated code.
struct Registrar {
    explicit Registrar(const Module* m)
        : module(m)
    {
        registerModule(m);
    }
    ~Registrar() { unregisterModule(module); }
    const Module* module;
};

} // namespace mfc_res
