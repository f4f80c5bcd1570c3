#!/usr/bin/env bash
# Makes the seeds of the mpeg_probe fuzz target in mpeg/: the first 16 KiB of each MPEG
# fixture of the tests (enough for their first sequence headers).
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p mpeg
for f in ../tests/fixtures/*.mpg; do
  head -c 16384 "$f" >"mpeg/$(basename "$f")"
done
