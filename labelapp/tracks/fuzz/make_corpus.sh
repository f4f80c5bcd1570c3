#!/usr/bin/env bash
# Writes the seed inputs of the playlist and CDDB reply fuzz targets into corpus/ (the MP3
# target starts from the reader's test files). The first byte of each picks what the target
# reads: even PLS or a query, odd M3U or a read.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p corpus/playlist corpus/cddb
printf '\000[playlist]\nFile1=a.mp3\nTitle1=A\nLength1=245\nFile2=..\\b\\c.mp3\nNumberOfEntries=2\nVersion=2\n' \
  >corpus/playlist/basic.pls
printf '\001#EXTM3U\r\n#EXTINF:12,x\r\nhttp://radio/live.mp3\r\nC:\\m\\a.mp3\r\n/abs/b.mp3  \r\n' \
  >corpus/playlist/basic.m3u
printf '\000HTTP/1.0 200 OK\r\n\r\n211 Found\r\nrock 0c016602 A / B\r\nmisc 00000001 C\r\n.\r\n' \
  >corpus/cddb/query-list
printf '\004HTTP/1.0 200 OK\r\n\r\n200 rock 0c016602 A / B\r\n' >corpus/cddb/query-exact
printf '\001HTTP/1.0 200 OK\r\n\r\n210 rock 0c016602 entry\r\n# xmcd\r\n#\r\n# Track frame offsets:\r\n' \
  >corpus/cddb/read-record
printf '#\t150\r\n#\t14270\r\n#\r\n# Disc length: 360 seconds\r\n# Submitted via: x 1.0\r\nDISCID=0c016602\r\n' \
  >>corpus/cddb/read-record
printf 'DTITLE=A / B\r\nTTITLE0=One\\\\nTwo\r\nTTITLE1=Three\r\nEXTD=\r\nEXTT0=\r\nEXTT1=\r\nPLAYORDER=1,0\r\n.\r\n' \
  >>corpus/cddb/read-record
