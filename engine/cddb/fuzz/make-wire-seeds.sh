#!/bin/sh
# Writes the seeds of the CDDB wire fuzz target into wire/: byte 0 (bit 0 HTTP, bit 1 through
# a proxy, bits 2-7 the match picked), then what the server sends on each connection,
# separated by form feeds (CddbWireFuzz.cpp). The disc is three tracks of 4500, 17000 and
# 20000 blocks.
set -eu
cd "$(dirname "$0")"
mkdir -p wire
ff=$(printf '\f')
greet='201 fuzz CDDBP server v1.5 ready\r\n'
hello='200 Hello and welcome\r\n'
record='# xmcd\r\nDISCID=1c01f903\r\nDTITLE=Artist / Album\r\nTTITLE0=One\r\nTTITLE1=Two\r\nTTITLE2=Th\r\nTTITLE2=ree\r\nEXTD=notes\\nmore\r\nEXTT1=x\r\n.\r\n'
# cddbp: one connection, every reply in turn; an exact match.
printf "\\000${greet}${hello}200 rock 1c01f903 Artist / Album\\r\\n210 rock 1c01f903 entry follows\\r\\n${record}230 Bye\\r\\n" >wire/cddbp-exact
# cddbp: inexact matches, the second picked (byte 0 = 2 << 2).
printf "\\010${greet}${hello}211 inexact matches\\r\\nrock 1c01f903 First\\r\\njazz 1c01f904 Second\\r\\n.\\r\\n210 jazz 1c01f904 follows\\r\\n${record}" >wire/cddbp-inexact
# HTTP: one connection for the query, one for the read, each with a status line and headers.
printf "\\001HTTP/1.0 200 OK\\r\\nContent-Type: text/plain\\r\\n\\r\\n200 misc 1c01f903 Artist / Album\\r\\n${ff}HTTP/1.0 200 OK\\r\\nServer: x\\r\\n\\r\\n210 misc 1c01f903\\r\\n${record}" >wire/http-exact
# HTTP through a proxy that refuses; a server that denies at the greeting.
printf '\003HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n' >wire/proxy-refused
printf "\\000432 No connections allowed\\r\\n" >wire/cddbp-denied
# A record that never ends; a reply line cut before its line end; lines past the length limit.
printf "\\000${greet}${hello}200 rock 1c01f903 A / B\\r\\n210 rock 1c01f903\\r\\nDTITLE=never ends\\r\\nTTITLE0=x" >wire/unterminated
{ printf "\\000${greet}${hello}200 rock 1c01f903 "; head -c 3000 /dev/zero | tr '\0' t; printf '\r\n'; } >wire/long-line
