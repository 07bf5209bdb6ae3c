#!/usr/bin/env bash
# Checks a disc whose title VOB is >= 1 GiB (the sample's IFOs beside the sample
# title VOB concatenated) and compares the rate with cat of the same VOB files,
# both from the page cache. The IFO describes only the first copy, so the check
# reports the size and the VOBUs it does not know; it still reads every sector.
source "$(dirname "$0")/common.sh"
make_big_vob
disc="$(dirname "$big_vob")/disc"
mkdir -p "$disc/VIDEO_TS"
for f in VIDEO_TS.IFO VIDEO_TS.BUP VIDEO_TS.VOB VTS_01_0.IFO VTS_01_0.BUP; do
  cp "$root/tests/data/sample/VIDEO_TS/$f" "$disc/VIDEO_TS/$f"
done
ln -sf "$big_vob" "$disc/VIDEO_TS/VTS_01_1.VOB"
vobs=("$disc/VIDEO_TS/VIDEO_TS.VOB" "$big_vob")
size=$(cat "${vobs[@]}" | wc -c)
cat "${vobs[@]}" >/dev/null  # into the page cache
to_null() { "$@" >/dev/null || true; }
t_cat=$(best_of_three to_null cat "${vobs[@]}")
t_check=$(best_of_three to_null "$quillon" check "$disc")
rss=$(peak_rss_mib "$quillon" check "$disc" || true)
echo "disc: $disc ($size bytes of VOB files)"
echo "cat:           $(mb_per_s "$size" "$t_cat") MB/s"
echo "quillon check: $(mb_per_s "$size" "$t_check") MB/s, peak RSS $rss MiB"
echo "ratio check/cat: $(echo "scale=2; $t_cat / $t_check" | bc -l)"
echo "spread of five runs, best (median, worst):"
echo "  cat:           $(spread_mb_s "$size" to_null cat "${vobs[@]}")"
echo "  quillon check: $(spread_mb_s "$size" to_null "$quillon" check "$disc")"
