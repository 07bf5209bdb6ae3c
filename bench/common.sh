# Shared by the benchmark scripts: a large VOB made from the sample, and timing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${QUILLON_BUILD_DIR:-$root/build}"
quillon="$build/quillon"
big_vob="${BIG_VOB:-/tmp/quillon-bench/BIG_1.VOB}"

# Concatenates the sample title VOB until the file holds at least 1 GiB.
make_big_vob() {
  local sample="$root/tests/data/sample/VIDEO_TS/VTS_01_1.VOB"
  if [ -f "$big_vob" ] && [ "$(stat -c %s "$big_vob")" -ge $((1 << 30)) ]; then return; fi
  mkdir -p "$(dirname "$big_vob")"
  local chunk="$big_vob.chunk"
  : >"$chunk"
  for _ in $(seq 64); do cat "$sample" >>"$chunk"; done
  : >"$big_vob"
  while [ "$(stat -c %s "$big_vob")" -lt $((1 << 30)) ]; do cat "$chunk" >>"$big_vob"; done
  rm -f "$chunk"
}

# seconds COMMAND...: wall time of the best of three runs.
best_of_three() {
  local best=""
  for _ in 1 2 3; do
    local start end t
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

# peak_rss_mib COMMAND...: peak resident memory of one run.
peak_rss_mib() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1 | awk '{printf "%.1f", $1 / 1024}'
}

mb_per_s() { echo "scale=0; $1 / 1000000 / $2" | bc -l; }

# spread_mb_s SIZE COMMAND...: five runs, the rates as "best (median, worst)" MB/s.
spread_mb_s() {
  local size=$1 times=()
  shift
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  mapfile -t times < <(printf '%s\n' "${times[@]}" | sort -g)
  echo "$(mb_per_s "$size" "${times[0]}") ($(mb_per_s "$size" "${times[2]}"), $(mb_per_s "$size" "${times[4]}")) MB/s"
}
