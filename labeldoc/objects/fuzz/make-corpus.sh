#!/bin/sh
# Writes the seeds of the picture-file and packed-DIB fuzz targets: small pictures made by
# ImageMagick in every format the import takes (a byte naming the extension first, as the
# target reads it), a metafile of the image fixtures, and packed DIBs cut from BMP files.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/files" "$here/dibs"
# The extension indexes of PictureFileFuzz.cpp.
seed() { # index file name
  { printf "\\$(printf %03o "$1")"; cat "$2"; } >"$here/files/$3"
}
convert -size 7x5 gradient:red-blue "$work/g.png"
convert "$work/g.png" "$work/g.bmp"
convert "$work/g.png" -colors 4 "$work/g.gif"
convert "$work/g.png" -quality 50 "$work/g.jpg"
convert "$work/g.png" -resize 16x16! "$work/g.ico"
convert "$work/g.png" -compress lzw "$work/g.tif"
convert "$work/g.png" "$work/g.tga"
convert "$work/g.png" "$work/g.pcx"
convert "$work/g.png" -colors 16 -type palette BMP3:"$work/p4.bmp"
seed 0 "$work/g.bmp" bmp
seed 1 "$work/g.gif" gif
seed 2 "$work/g.jpg" jpg
seed 4 "$work/g.png" png
seed 5 "$work/g.ico" ico
seed 6 "$work/g.tif" tif
seed 8 "$work/g.tga" tga
seed 9 "$work/g.pcx" pcx
seed 12 "$work/p4.bmp" upper-case-bmp
seed 14 "$work/g.png" png-named-txt
# A placeable metafile of the image fixtures, once as a file of the wrong kind.
wmf="$here/../../image/tests/fixtures/corpus/metafile/metafile-object-index.wmf"
seed 10 "$wmf" wmf
seed 4 "$wmf" wmf-named-png

# Packed DIBs: the BMP files without their 14-byte file header.
dib() { # name, output format, then convert's options
  name=$1
  format=$2
  shift 2
  convert "$work/g.png" "$@" "$format$work/d.bmp"
  tail -c +15 "$work/d.bmp" >"$here/dibs/$name"
}
dib rgb24 BMP3: -type truecolor
dib pal8 BMP3: -colors 200 -type palette
dib pal1 BMP3: -monochrome -type bilevel
dib argb32 BMP3: -alpha on -type truecolormatte
dib rgb565 BMP: -define bmp:subtype=RGB565
dib v5-header BMP:
