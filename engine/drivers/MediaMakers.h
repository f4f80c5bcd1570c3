#pragma once
// The CD-R media makers: a blank disc's pre-groove (ATIP) carries the start time of its
// lead-in, and that time names the disc's manufacturer.
#include "engine/core/MsfTime.h"

// Looks the lead-in start up (the frame rounded down to a multiple of 10; its last digit
// tells the dye's write strategy). 1 found: `maker` and `strategy` point to constant texts;
// 0 not found: `maker` is null and `strategy` left alone. A zero time matches nothing.
int mediaManufacturer(const MsfTime& leadInStart, const char** maker, const char** strategy);

// Test support: the rows as {m1, s1, f1, m2, s2, f2, name}, ending with a null name.
struct MediaMakerRow {
    unsigned char m1, s1, f1;
    unsigned char m2, s2, f2; // 00:00:00 when the maker has one code only
    const char* name;
};
const MediaMakerRow* mediaMakerRows();
