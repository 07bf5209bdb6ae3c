#!/usr/bin/env bash
# Lists every record of a >= 1 GiB VOB inside a UDF disc image and the same VOB
# in a folder, side by side, both from the page cache. Target: the image at
# least 0.9 of the folder's rate.
source "$(dirname "$0")/common.sh"
make_big_vob
dir="$(dirname "$big_vob")/image-disc"
iso="$(dirname "$big_vob")/image-disc.iso"
mkdir -p "$dir/VIDEO_TS"
ln -f "$big_vob" "$dir/VIDEO_TS/VTS_01_1.VOB"
if [ ! -f "$iso" ] || [ "$iso" -ot "$big_vob" ]; then
  # Written again by cat, as the folder's VOB was: the page cache of a file
  # genisoimage wrote holds it in smaller pieces, and even cat reads it at half
  # the rate, which would measure the writer, not the reader.
  genisoimage -quiet -udf -o "$iso.new" "$dir"
  cat "$iso.new" >"$iso"
  rm -f "$iso.new"
fi
inside="$iso/VIDEO_TS/VTS_01_1.VOB"
size=$(stat -c %s "$big_vob")
cat "$big_vob" "$iso" >/dev/null  # both into the page cache
to_null() { "$@" >/dev/null; }
t_cat_folder=$(best_of_three to_null cat "$big_vob")
t_cat_image=$(best_of_three to_null cat "$iso")
t_folder=$(best_of_three to_null "$quillon" list --all "$big_vob")
t_image=$(best_of_three to_null "$quillon" list --all "$inside")
rss_folder=$(peak_rss_mib "$quillon" list --all "$big_vob")
rss_image=$(peak_rss_mib "$quillon" list --all "$inside")
echo "file: $big_vob ($size bytes), and the same inside $iso"
echo "cat of the VOB:           $(mb_per_s "$size" "$t_cat_folder") MB/s"
echo "cat of the image:         $(mb_per_s "$(stat -c %s "$iso")" "$t_cat_image") MB/s"
echo "list --all in the folder: $(mb_per_s "$size" "$t_folder") MB/s, peak RSS $rss_folder MiB"
echo "list --all in the image:  $(mb_per_s "$size" "$t_image") MB/s, peak RSS $rss_image MiB"
echo "ratio image/folder:       $(echo "scale=2; $t_folder / $t_image" | bc -l)"
echo "spread of five runs, best (median, worst):"
echo "  folder: $(spread_mb_s "$size" to_null "$quillon" list --all "$big_vob")"
echo "  image:  $(spread_mb_s "$size" to_null "$quillon" list --all "$inside")"
