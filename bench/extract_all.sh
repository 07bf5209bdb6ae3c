#!/usr/bin/env bash
# Extracts every kind (audio, video, stills, sub-pictures) of a >= 1 GiB VOB in
# one run of `quillon extract`, from the page cache, beside cat of the same file.
# QUILLON_BEFORE=PATH times another build of quillon the same way (a build from
# before a change), so both figures come from the same machine and moment.
source "$(dirname "$0")/common.sh"
make_big_vob
size=$(stat -c %s "$big_vob")
out="${OUT_DIR:-$(dirname "$big_vob")/extract-all-out}"
cat "$big_vob" >/dev/null  # into the page cache
to_null() { "$@" >/dev/null; }
extract_with() {
  rm -rf "$out" && mkdir -p "$out"
  "$1" extract "$big_vob" --audio --video --stills --subpictures -d "$out" 2>/dev/null
}
echo "file: $big_vob ($size bytes)"
echo "spread of five runs, best (median, worst):"
echo "  cat:                      $(spread_mb_s "$size" to_null cat "$big_vob")"
echo "  extract, every kind:      $(spread_mb_s "$size" extract_with "$quillon")"
if [ -n "${QUILLON_BEFORE:-}" ]; then
  echo "  extract, every kind, $QUILLON_BEFORE: $(spread_mb_s "$size" extract_with "$QUILLON_BEFORE")"
fi
rm -rf "$out" && mkdir -p "$out"
echo "peak RSS: $(/usr/bin/time -f %M "$quillon" extract "$big_vob" --audio --video --stills \
  --subpictures -d "$out" 2>&1 >/dev/null | tail -n 1 | awk '{printf "%.1f", $1 / 1024}') MiB"
rm -rf "$out"
