#!/bin/sh
# Writes the seeds of the label-stock fuzz target into stocks/: the shipped stocks and a few
# files at the reader's edges.
set -e
here=$(cd "$(dirname "$0")" && pwd)
out="$here/stocks"
mkdir -p "$out"
shipped="$here/../../../resources/zelvane/label stock"
cp "$shipped/disc/two labels, standard hole (A4).ini" "$out/disc-two-labels.ini"
cp "$shipped/back/two back inserts (A4).ini" "$out/back-two-inserts.ini"
cp "$shipped/front inside/slim case insert (A4).ini" "$out/front-slim.ini"
# CR LF line ends, quoted values, upper-case keys, places from the right and bottom edges.
printf '[General]\r\nName = "Quoted, right & bottom"\r\nPaper Width=21500\r\nPaper Height=27900\r\nLabel Number=3\r\n\r\n[Label.1]\r\nSource.1=cd jewel front\r\nright offset=100\r\nbottom offset=200\r\nWidth=12000\r\nHeight=12000\r\n[label.2]\r\nsource.1='"'"'cd jewel back'"'"'\r\nleft offset=-1\r\ntop offset=-1\r\nwidth=15000\r\nheight=11800\r\n[label.3]\r\nsource.1=cd disc\r\n' >"$out/crlf-quoted.ini"
# Numbers past every bound, more places than a sheet has, negative sizes, a section that
# never closes, keys before any section and a line with no '='.
printf 'paper width=1\n[general\nname=unclosed\n[general]\npaper width=99999999999999999999\npaper height=-2147483649\nlabel number=4000000000\n[label.1]\nsource.1=cd disc\nleft offset=+2147483647\ntop offset=-2147483648\nwidth=-5\nheight=9999999\nhole.1.width=-1\nhole.1.height=2147483648\nno equals sign here\n;[label.2]\n' >"$out/out-of-range.ini"
# Twelve places and one more of the wanted kind; a NUL inside a value.
{
  printf '[general]\nlabel number=13\n'
  for i in 1 2 3 4 5 6 7 8 9 10 11 12 13; do
    printf '[label.%d]\nsource.1=cd disc\nleft offset=%d\ntop offset=0\nwidth=100\nheight=100\n' "$i" "$i"
  done
  printf 'name=a\000b\n'
} >"$out/thirteen-places.ini"
