#!/usr/bin/env bash
# Lists every record of a >= 1 GiB VOB to /dev/null and compares the rate with
# cat of the same file, both from the page cache.
source "$(dirname "$0")/common.sh"
make_big_vob
size=$(stat -c %s "$big_vob")
cat "$big_vob" >/dev/null  # into the page cache
to_null() { "$@" >/dev/null; }
t_cat=$(best_of_three to_null cat "$big_vob")
t_list=$(best_of_three to_null "$quillon" list --all "$big_vob")
t_json=$(best_of_three to_null "$quillon" list --all --json "$big_vob")
rss=$(peak_rss_mib "$quillon" list --all "$big_vob")
rss_json=$(peak_rss_mib "$quillon" list --all --json "$big_vob")
echo "file: $big_vob ($size bytes, $((size / 2048)) records)"
echo "cat:                $(mb_per_s "$size" "$t_cat") MB/s"
echo "quillon list --all: $(mb_per_s "$size" "$t_list") MB/s, peak RSS $rss MiB"
echo "quillon list --all --json: $(mb_per_s "$size" "$t_json") MB/s, peak RSS $rss_json MiB"
echo "ratio list/cat:     $(echo "scale=2; $t_cat / $t_list" | bc -l)"
echo "ratio json/list:    $(echo "scale=2; $t_list / $t_json" | bc -l)"
echo "spread of five runs, best (median, worst):"
echo "  cat:                $(spread_mb_s "$size" to_null cat "$big_vob")"
echo "  quillon list --all: $(spread_mb_s "$size" to_null "$quillon" list --all "$big_vob")"
