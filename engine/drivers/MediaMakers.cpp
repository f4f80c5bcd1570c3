/*
 * Finds the maker of a recordable disc from the start time of its lead-in, using a fixed table
 * with up to two codes per maker. The last digit of the frame is split off before the search: the
 * rest identifies the maker, and the digit alone selects the dye strategy text. The table ends at
 * a row without a name, which both the search here and callers walking the rows from
 * mediaMakerRows depend on.
 */
#include "engine/drivers/MediaMakers.h"

namespace
{

using MakerRow = MediaMakerRow;

// Each row holds two minute, second, frame codes and a name. Frames have to be multiples of ten,
// because the search compares them with the last digit removed; a row with frame 65 would never be
// found. Order matters where a code occurs twice: 97:29:00 stands in two rows and the earlier one
// wins. A maker may fill several rows if it has more codes, and new rows go before the nameless
// one.
const MakerRow kMakers[] = {
    { 97, 28, 30, 97, 46, 50, "Auvistar Industry Co.,Ltd." },
    { 97, 26, 60, 97, 46, 60, "CMC Magnetics Corporation" },
    { 97, 23, 10, 0, 0, 0, "Doremi Media Co., Ltd." },
    { 97, 26, 0, 97, 45, 0, "FORNET INTERNATIONAL PTE LTD." },
    { 97, 46, 40, 97, 46, 40, "FUJI Photo Film Co., Ltd." },
    { 97, 26, 40, 0, 0, 0, "FUJI Photo Film Co., Ltd." },
    { 97, 28, 10, 97, 49, 10, "GIGASTORAGE CORPORATION" },
    { 97, 25, 20, 97, 47, 10, "Hitachi Maxell, Ltd." },
    { 97, 27, 40, 97, 48, 10, "Kodak Japan Limited" },
    { 97, 26, 50, 97, 48, 60, "Lead Data Inc." },
    { 97, 27, 50, 97, 48, 50, "Mitsui Chemicals, Inc." },
    { 97, 34, 20, 97, 50, 20, "Mitsubishi Chemical Corporation" },
    { 97, 28, 20, 97, 46, 20, "Multi Media Masters & Machinary SA" },
    { 97, 21, 40, 0, 0, 0, "Optical Disc Manufacturing Equipment" },
    { 97, 27, 30, 97, 48, 30, "Pioneer Video Corporation" },
    { 97, 27, 10, 97, 48, 20, "Plasmon Data systems Ltd." },
    { 97, 26, 10, 97, 47, 40, "POSTECH Corporation" },
    { 97, 27, 20, 97, 47, 20, "Princo Corporation" },
    { 97, 32, 10, 0, 0, 0, "Prodisc Technology Inc." },
    { 97, 27, 60, 97, 48, 0, "Ricoh Company Limited" },
    { 97, 31, 0, 97, 47, 50, "Ritek Co." },
    { 97, 26, 20, 0, 0, 0, "SKC Co., Ltd." },
    { 97, 24, 10, 0, 0, 0, "SONY Corporation" },
    { 97, 24, 0, 97, 46, 0, "Taiyo Yuden Company Limited" },
    { 97, 32, 0, 97, 49, 0, "TDK Corporation" },
    { 97, 25, 60, 97, 45, 60, "Xcitek Inc." },
    { 97, 22, 60, 97, 45, 20, "Acer Media Technology, Inc" },
    { 97, 25, 50, 0, 0, 0, "AMS Technology Inc." },
    { 97, 23, 30, 0, 0, 0, "AUDIO DISTRIBUTORS CO., LTD." },
    { 97, 21, 30, 0, 0, 0, "Bestdisc Technology Corporation" },
    { 97, 30, 10, 97, 50, 30, "CDA Datentraeger Albrechts GmbH" },
    { 97, 22, 40, 97, 45, 40, "CIS Technology Inc." },
    { 97, 24, 20, 97, 46, 30, "Computer Support Italy s.r.l." },
    { 97, 23, 60, 0, 0, 0, "Customer Pressing Oosterhout" },
    { 97, 28, 50, 0, 0, 0, "DELPHI TECHNOLOGY INC." },
    { 97, 27, 0, 97, 48, 40, "DIGITAL STORAGE TECHNOLOGY CO.,LTD" },
    { 97, 22, 30, 0, 0, 0, "EXIMPO" },
    { 97, 28, 60, 0, 0, 0, "Friendly CD-Tek Co." },
    { 97, 31, 30, 97, 51, 10, "Grand Advance Technology Ltd." },
    { 97, 29, 50, 0, 0, 0, "General Magnetics Ld" },
    { 97, 24, 50, 97, 45, 50, "Guann Yinn Co.,Ltd." },
    { 97, 29, 0, 0, 0, 0, "Harmonic Hall Optical Disc Ltd." },
    { 97, 29, 30, 97, 51, 50, "Hile Optical Disc Technology Corp." },
    { 97, 46, 10, 97, 22, 50, "Hong Kong Digital Technology Co., Ltd." },
    { 97, 25, 30, 97, 51, 20, "INFODISC Technology Co., Ltd." },
    { 97, 24, 40, 0, 0, 0, "kdg mediatech AG" },
    { 97, 28, 40, 97, 49, 20, "King Pro Mediatek Inc." },
    { 97, 23, 0, 97, 49, 60, "Matsushita Electric Industrial Co., Ltd." },
    { 97, 15, 20, 0, 0, 0, "Mitsubishi Chemical Corporation" },
    { 97, 25, 0, 0, 0, 0, "MPO" },
    { 97, 23, 20, 0, 0, 0, "Nacar Media sr" },
    { 97, 26, 30, 0, 0, 0, "OPTICAL DISC CORPRATION" },
    { 97, 28, 0, 97, 49, 30, "Opti.Me.S. S.p.A." },
    { 97, 23, 50, 0, 0, 0, "OPTROM.INC." },
    { 97, 47, 60, 0, 0, 0, "Prodisc Technology Inc." },
    { 97, 15, 10, 0, 0, 0, "Ritek Co." },
    { 97, 22, 10, 0, 0, 0, "Seantram Technology Inc." },
    { 97, 21, 50, 0, 0, 0, "Sound Sound Multi-Media Development Limited" },
    { 97, 29, 0, 0, 0, 0, "Taeil Media Co.,Ltd." },
    { 97, 18, 60, 0, 0, 0, "TAROKO INTERNATIONAL CO.,LTD." },
    { 97, 15, 0, 0, 0, 0, "TDK Corporation." },
    { 97, 29, 20, 0, 0, 0, "UNIDISC TECHNOLOGY CO.,LTD" },
    { 97, 24, 30, 97, 45, 10, "UNITECH JAPAN INC." },
    { 97, 29, 10, 97, 50, 10, "Vanguard Disc Inc." },
    { 97, 49, 40, 97, 23, 40, "VICTOR COMPANY OF JAPAN, LIMITED" },
    { 97, 29, 40, 0, 0, 0, "VIVA MAGNETICS LIMITED" },
    { 97, 25, 40, 0, 0, 0, "VIVASTAR AG" },
    { 97, 18, 10, 0, 0, 0, "WEALTH FAIR INVESTMENT LIMITED" },
    { 97, 22, 0, 0, 0, 0, "Woongjin Media corp." },
    { 0, 0, 0, 0, 0, 0, nullptr },
};

// A nonzero first selects the row's first code, zero the second. The caller passes f already
// rounded down to a multiple of ten.
bool isCode(const MakerRow& row, int first, int m, int s, int f)
{
    const int rm = first ? row.m1 : row.m2;
    const int rs = first ? row.s1 : row.s2;
    const int rf = first ? row.f1 : row.f2;
    // A missing second code is stored as 00:00:00; it never matches.
    if (rm == 0 && rs == 0 && rf == 0)
        return false;
    return rm == m && rs == s && rf == f;
}

} // namespace

// Returns 1 and fills both texts if a row matches. On a miss it returns 0 with *maker null and
// *strategy left as it was, so the caller should read the strategy only after a 1. Both pointers
// are written without a check and must not be null. The texts are string literals, so the caller
// does not free them.
int mediaManufacturer(const MsfTime& leadInStart, const char** maker, const char** strategy)
{
    *maker = nullptr;
    const int m = leadInStart.minute();
    const int s = leadInStart.second();
    const int f = leadInStart.frame();
    // For 97:26:66 the digit is 6 and the rounded frame 60, so the code looked up is 97:26:60 and
    // the strategy is the short type. 97:26:62 finds the same row but gives the long type.
    const int digit = f % 10;
    const int f0 = f - digit;
    for (const MakerRow* row = kMakers; row->name; ++row) {
        // Both codes of a row are tried before the next row, so an earlier row's second code wins
        // over a later row's first code.
        if (isCode(*row, 1, m, s, f0) || isCode(*row, 0, m, s, f0)) {
            *maker = row->name;
            *strategy = digit >= 5 ? "Short Strategy Type, e.g. Phthalocyanine"
                                   : "Long Strategy Type, e.g. Cyanine";
            return 1;
        }
    }
    return 0;
}

// Gives out the table itself, not a copy, and no row count: callers stop at the row whose name is
// null. The array is static, so the pointer stays valid for the whole run.
const MediaMakerRow* mediaMakerRows()
{
    return kMakers;
}
