#pragma once
// The VideoCD XML description of a movie list, as the imager reads it (the `videocd`
// document type of VCDImager).
#include "platform/win/wintypes.h"

#include <string>

struct MovieRecord;

// Template numbers of the document's lines.
enum : UINT {
    IDS_XML_HEADER = 1001,
    IDS_XML_ROOT = 1002,
    IDS_XML_ROOT_END = 1003,
    IDS_XML_CLASS_VCD = 1004,
    IDS_XML_CLASS_SVCD = 1005,
    IDS_XML_VERSION_1 = 1006,
    IDS_XML_VERSION_2 = 1008,
    IDS_XML_CLASS_HQVCD = 1009,
    IDS_XML_VOLUME_ID = 1010,
    IDS_XML_SYSTEM_ID = 1012,
    IDS_XML_APPLICATION_ID = 1015,
    IDS_XML_PREPARER_ID = 1017,
    IDS_XML_PUBLISHER_ID = 1018,
    IDS_XML_ALBUM_ID = 1021,
    IDS_XML_VOLUME_COUNT = 1022,
    IDS_XML_VOLUME_NUMBER = 1023,
    IDS_XML_RESTRICTION = 1026,
    IDS_XML_PVD = 1042,
    IDS_XML_PVD_END = 1043,
    IDS_XML_INFO = 1044,
    IDS_XML_INFO_END = 1045,
    IDS_XML_SEGMENT_ITEMS = 1053,
    IDS_XML_SEGMENT_ITEMS_END = 1054,
    IDS_XML_SEGMENT_ITEM = 1055,
    IDS_XML_SEQUENCE_ITEMS = 1056,
    IDS_XML_SEQUENCE_ITEMS_END = 1057,
    IDS_XML_SEQUENCE_ITEM = 1058,
    IDS_XML_BSN = 1063,
    IDS_XML_PREV = 1064,
    IDS_XML_NEXT = 1065,
    IDS_XML_RETURN = 1066,
    IDS_XML_WAIT = 1069,
    IDS_XML_LOOP = 1070,
    IDS_XML_PLAY_ITEM = 1071,
    IDS_XML_SELECT = 1072,
    IDS_XML_PLAYLIST = 1077,
    IDS_XML_PLAYLIST_END = 1078,
    IDS_XML_SELECTION = 1079,
    IDS_XML_SELECTION_END = 1080,
    IDS_XML_PBC = 1083,
    IDS_XML_PBC_END = 1084,
};

// The text of a template; empty for an unknown number.
const char* XmlTemplate(UINT templateId);
// `indent` blanks followed by the template formatted with the arguments.
std::string XmlLine(int indent, UINT templateId, ...);
// A value made safe for an attribute or element text: & < > " ' as entities; tabs, line
// breaks and every character beyond ASCII as character references (vcdxbuild takes the bytes
// of the document itself for Latin-1). What XmlHolds refuses is left out.
std::string XmlEscape(const std::string& text);
// The document can carry `text`: UTF-8 without control characters other than tab, line feed
// and carriage return.
bool XmlHolds(const std::string& text);
// The characters of a volume label that a disc's label cannot hold (anything but printable
// ASCII), each once, in order; empty when every one fits.
std::string VolumeLabelMisfits(const std::string& label);

struct VcdXmlInput {
    int videoType = 2; // 2 VCD, 3 SVCD, other values "hqvcd"
    std::string volumeLabel;
    std::string systemId = "CD-RTOS CD-BRIDGE";
    std::string publisher;
    bool withMenu = false; // menu stills (the records' still paths) and selections
    const MovieRecord* movies = nullptr; // the chain
};

// The whole document.
std::string BuildVcdXml(const VcdXmlInput& input);

// Writes `document` to a new file of the temporary folder, its name beginning "Quorrel": the
// file's path, or empty when it could not be written (nothing is left then).
std::string WriteTemporaryXml(const std::string& document);
