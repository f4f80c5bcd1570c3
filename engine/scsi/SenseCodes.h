#pragma once
// The additional-sense-code table of the decoder: entries in ascending (ASC, ASCQ) order,
// ended by an entry with a null text.

struct SenseCodeEntry {
    unsigned char asc;
    unsigned char ascq;
    const char* text;
};

const SenseCodeEntry* generalSenseCodes();
