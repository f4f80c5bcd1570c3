#!/bin/sh
# Writes the seed corpus of the drivers-file fuzz target into corpus/.
set -e
cd "$(dirname "$0")"
mkdir -p corpus
printf '# Drive rows of the office\nW|PLEXTOR|CD-R PX-W4012A|generic-mmc|OPT_MMC_CD_TEXT\nR|TOSHIBA|DVD-ROM SD-M1612|generic-mmc\n' > corpus/basic.drivers
printf 'w|PHILIPS|CDD3610|Generic-MMC-Raw\r\nR|TEAC||CD-532S|teac-cdr55\r\nR|TEAC|CD-532S\r\nW|SONY|CRX195E1|generic-mmc|OPT_MMC_CD_TEXT|opt_mmc_use_pq|NONSENSE' > corpus/crlf-no-final-newline.drivers
printf 'W | ACME | BURNER  52X | yamaha-cdr10x | OPT_DRV_RAW_TOC_BCD # trailing comment\n||||\n#\n\nX|A|B|toshiba\n' > corpus/blanks-and-bars.drivers
{ printf 'W|ACME|LONG|generic-mmc'; head -c 5000 /dev/zero | tr '\0' ' '; printf '|OPT_MMC_CD_TEXT\nW|ACME|AFTER|generic-mmc\n'; } > corpus/long-line.drivers
printf 'W|ACME|N\000L|generic-mmc\n\000\000\nR|ACME|AFTER|toshiba\n' > corpus/nul-bytes.drivers
