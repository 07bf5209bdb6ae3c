#!/usr/bin/env bash
# Takes a title of more than 1 GiB off a disc with `quillon extract DISC --title 1`
# (video, two audio streams, a VobSub pair, chapters) from the page cache, five
# runs beside cat of the title's VOB files, and its peak memory. Target: at
# least half of cat's rate, memory independent of the title's length.
#
# The disc is made once in /tmp/quillon-bench/title-disc by ffmpeg, spumux and
# dvdauthor: a 60 s clip at DVD rates, seventeen times over in one program
# chain (a chapter each, its time stamps from zero again; dvdauthor splits the
# title at 1 GiB into two VOB files).
# QUILLON_BEFORE=PATH times another build the same way.
source "$(dirname "$0")/common.sh"
bench_dir="$(dirname "$big_vob")"
disc="$bench_dir/title-disc"
out="${OUT_DIR:-$bench_dir/title-out}"
copies=17

make_title_disc() {
  if [ -f "$disc/.done" ]; then return; fi
  local tmp="$bench_dir/title-build"
  rm -rf "$tmp" "$disc" && mkdir -p "$tmp"
  local ff=(ffmpeg -nostdin -hide_banner -loglevel fatal -y)
  # Noise over the picture, so the video takes the bit rate it is given.
  "${ff[@]}" -f lavfi -i "testsrc=size=720x576:rate=25,noise=alls=24:allf=t" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -f lavfi -i "sine=frequency=660:sample_rate=48000" \
    -map 0:v -map 1:a -map 2:a -t 60 -target pal-dvd -aspect 4:3 \
    -b:v 8000k -minrate 6000k -maxrate 9000k -c:a:0 ac3 -c:a:1 mp2 -ac 2 -b:a 192k "$tmp/clip.mpg"
  # Four subtitles in the clip, each a white box.
  "${ff[@]}" -f lavfi -i "color=black:size=720x576:rate=1,drawbox=x=100:y=400:w=200:h=60:color=white:t=fill,colorkey=black:0.01:0,format=rgba" \
    -frames:v 1 "$tmp/sub.png"
  {
    echo '<subpictures format="PAL"><stream>'
    for s in 5 20 35 50; do echo "  <spu start=\"$s.00\" end=\"$((s + 3)).00\" image=\"$tmp/sub.png\"/>"; done
    echo '</stream></subpictures>'
  } >"$tmp/subs.xml"
  VIDEO_FORMAT=PAL spumux -s 0 "$tmp/subs.xml" <"$tmp/clip.mpg" >"$tmp/clip_sub.mpg" 2>/dev/null
  {
    echo "<dvdauthor dest=\"$tmp/disc/\"><vmgm/><titleset><titles>"
    echo '<video format="pal" aspect="4:3"/><audio lang="en"/><audio lang="de"/><subpicture lang="en"/><pgc>'
    # A file of its own each time: dvdauthor writes a file named twice once.
    for i in $(seq "$copies"); do
      ln -f "$tmp/clip_sub.mpg" "$tmp/clip$i.mpg"
      echo "<vob file=\"$tmp/clip$i.mpg\" chapters=\"0\"/>"
    done
    echo '</pgc></titles></titleset></dvdauthor>'
  } >"$tmp/disc.xml"
  VIDEO_FORMAT=PAL dvdauthor -x "$tmp/disc.xml" >/dev/null 2>&1
  mkdir -p "$disc"
  mv "$tmp/disc/VIDEO_TS" "$disc/VIDEO_TS"
  # Written again by cat: the page cache of a file dvdauthor wrote holds it in
  # small pieces, which even cat reads at a fraction of its rate.
  for f in "$disc"/VIDEO_TS/VTS_01_*.VOB; do cat "$f" >"$f.new" && mv "$f.new" "$f"; done
  rm -rf "$tmp"
  touch "$disc/.done"
}

make_title_disc
vobs=("$disc"/VIDEO_TS/VTS_01_[1-9].VOB)
size=$(cat "${vobs[@]}" | wc -c)
cat "${vobs[@]}" >/dev/null  # into the page cache
to_null() { "$@" >/dev/null; }
# Writing the same bytes, for the part of the time that is the file system's.
cp_out() {
  rm -rf "$out" && mkdir -p "$out"
  cp "${vobs[@]}" "$out"
}
extract_with() {
  rm -rf "$out" && mkdir -p "$out"
  "$1" extract "$disc" --title 1 -d "$out" >/dev/null 2>&1
}
echo "disc: $disc (title 1: ${#vobs[@]} VOB files, $size bytes)"
echo "spread of five runs, best (median, worst):"
echo "  cat:                   $(spread_mb_s "$size" to_null cat "${vobs[@]}")"
echo "  cp into the folder:    $(spread_mb_s "$size" cp_out)"
echo "  extract --title 1:     $(spread_mb_s "$size" extract_with "$quillon")"
if [ -n "${QUILLON_BEFORE:-}" ]; then
  echo "  extract --title 1, $QUILLON_BEFORE: $(spread_mb_s "$size" extract_with "$QUILLON_BEFORE")"
fi
rm -rf "$out" && mkdir -p "$out"
echo "peak RSS: $(/usr/bin/time -f %M "$quillon" extract "$disc" --title 1 -d "$out" 2>&1 \
  >/dev/null | tail -n 1 | awk '{printf "%.1f", $1 / 1024}') MiB"
ls -l "$out" | awk 'NR > 1 { print "  " $5, $9 }'
rm -rf "$out"
