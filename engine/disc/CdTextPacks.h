#pragma once
// CD-TEXT packs (18 bytes each: pack type, track, sequence, block and character position,
// 12 data bytes, CRC), as a disc's lead-in carries them and CD-TEXT files hold them, turned
// into a Toc's CD-TEXT items and language map.
class Toc;

// Decodes `count` packs into `toc` (text items of tracks beyond its track count are dropped).
// 0, or 1 when the packs cannot be used (a CRC error, an unknown pack type, an overlong text),
// each reason logged under `where`; items decoded before a refusal stay in the toc.
int decodeCdTextPacks(Toc* toc, const unsigned char* packs, long count, const char* where);
