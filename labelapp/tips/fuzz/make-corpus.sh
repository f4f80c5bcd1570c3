#!/bin/sh
# Writes the seeds of the tips-file fuzz target into tips/: a stored position (4 bytes,
# little-endian) and the file. The shipped tips from the start and from inside a line; CR LF
# lines and a line longer than a piece; a file with no tip at all; a position past the end.
set -e
here=$(cd "$(dirname "$0")" && pwd)
out="$here/tips"
mkdir -p "$out"
tips="$here/../../../resources/zelvane/tips.txt"
{ printf '\000\000\000\000'; cat "$tips"; } >"$out/shipped"
{ printf '\050\000\000\000'; head -c 2000 "$tips"; } >"$out/shipped-mid-line"
{ printf '\000\000\000\000'; printf 'first\r\nsecond\r'; head -c 1500 /dev/zero | tr '\0' x; printf '\r\n\tskipped\r\nlast'; } >"$out/crlf-long"
{ printf '\377\377\377\177'; printf '; only comments\n\n \t\n;\n'; } >"$out/no-tip"
{ printf '\003\000\000\000'; printf 'a\000hidden\nb\rc\n'; } >"$out/nul-and-cr"
