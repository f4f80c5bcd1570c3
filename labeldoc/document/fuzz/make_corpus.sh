#!/bin/sh
# Seeds of the document fuzz target from the document fixtures: a form byte (0 document,
# 1 object list) before each file's bytes.
set -e
here=$(dirname "$0")
fixtures="$here/../tests/fixtures"
mkdir -p "$here/corpus"
for f in empty objects cp1252 full-face-name pictures odd-pictures; do
  { printf '\000'; cat "$fixtures/$f.zvd"; } > "$here/corpus/$f"
done
{ printf '\001'; cat "$fixtures/objects.lay"; } > "$here/corpus/layout"
