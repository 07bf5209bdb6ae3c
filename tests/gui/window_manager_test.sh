#!/usr/bin/env bash
# The window under a real window manager (openbox on Xvfb), driven with xdotool
# as a person would: what the offscreen platform can not show.
#   window_manager_test.sh QUILLON SAMPLE_VOB
set -euo pipefail
quillon=$1
vob=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb
unset QT_FONT_DPI

# The id of the window of process $1 once it is mapped.
window_of() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --sync --onlyvisible --pid "$1" --name "DVD Quillon Tool" 2>/dev/null | head -1) && [[ -n $id ]] && break
    sleep 0.05
  done
  echo "$id"
}
# The frame's top-left corner on the screen, as the window manager placed it.
frame_origin() {
  local id=$1 frame
  frame=$(xwininfo -id "$id" -tree | sed -n 's/^  Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  xwininfo -id "$frame" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "," y}'
}

# Placement: five restarts, each comes back where the last was closed.
places=()
for run in 1 2 3 4 5 6; do
  "$quillon" "$vob" >"$work/run$run.log" 2>&1 &
  pid=$!
  id=$(window_of "$pid")
  [[ -n $id ]] || fail "run $run: no window"
  sleep 0.3
  places+=("$(frame_origin "$id")")
  xdotool windowactivate --sync "$id" key --clearmodifiers ctrl+q
  wait "$pid" || fail "run $run: exit status $?"
done
echo "frame origins: ${places[*]}"
for ((i = 1; i < ${#places[@]}; i++)); do
  [[ ${places[i]} == "${places[0]}" ]] || fail "restart $i moved the window: ${places[*]}"
done
# The first time it is centred on the screen, 640 x 480 with its frame: (1280-640)/2, (800-475)/2.
[[ ${places[0]} == "320,162" ]] || fail "first place ${places[0]}, not 320,162"
echo "PASS placement"


# A display that refuses this client (no authorization, as under sudo or su):
# no window can be shown, so `quillon FILE` prints what Open would show
# instead of ending in the window library's abort.
cookie=$work/cookie
printf '\xff\xff\x00\x00\x00\x00\x00\x12MIT-MAGIC-COOKIE-1\x00\x100123456789abcdef' >"$cookie"
Xvfb -displayfd 3 -auth "$cookie" -nolisten tcp 3>"$work/locked" >"$work/xvfb-locked.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/locked ]] && break; sleep 0.05; done
[[ -s $work/locked ]] || fail "the second Xvfb did not start"
locked=":$(cat "$work/locked")"
if DISPLAY=$locked XAUTHORITY=$work/none "$quillon" --has-window; then
  fail "--has-window says a window can be shown on a display that refuses us"
fi
DISPLAY=$locked XAUTHORITY=$cookie "$quillon" --has-window || fail "--has-window refuses the cookie"
status=0
DISPLAY=$locked XAUTHORITY=$work/none "$quillon" "$vob" >"$work/printed" 2>"$work/printed.err" || status=$?
[[ $status == 0 ]] || fail "quillon FILE on a refusing display: exit $status: $(cat "$work/printed.err")"
[[ $(head -1 "$work/printed") == "000000 Navigations  SCR 0.000" ]] || fail "no listing: $(head -3 "$work/printed")"
echo "PASS refused display"
