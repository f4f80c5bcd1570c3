#!/bin/sh
# Writes the seeds of the media play-length fuzz target into media/ with ffmpeg: a byte naming
# the extension (MediaDurationFuzz.cpp), then a fraction of a second of MPEG-1 and MPEG-2
# program stream, an elementary video stream, MP3 and WAV.
set -e
here=$(cd "$(dirname "$0")" && pwd)
out="$here/media"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
gen() { # index name ffmpeg-arguments...
  index=$1
  name=$2
  shift 2
  ffmpeg -v error -y "$@" "$work/$name"
  { printf "\\$(printf %03o "$index")"; cat "$work/$name"; } >"$out/$name"
}
video="-f lavfi -i testsrc=size=32x32:rate=25 -t 0.12"
tone="-f lavfi -i sine=frequency=440:sample_rate=22050 -t 0.1"
gen 0 mpeg1.mpg $video -c:v mpeg1video -f mpeg
gen 1 mpeg2.mpeg $video -c:v mpeg2video -f vob
gen 3 elementary.m1v $video -c:v mpeg1video -f mpeg1video
gen 4 tone.mp3 $tone -c:a libmp3lame -b:a 32k -f mp3
gen 5 tone.wav $tone -c:a pcm_u8 -f wav
