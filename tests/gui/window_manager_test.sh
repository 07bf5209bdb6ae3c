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

# The window manager's topmost client and the active window, as hex ids.
top_window() {
  xprop -root _NET_CLIENT_LIST_STACKING | awk '{print $NF}'
}
active_window() {
  printf '0x%x' "$(xdotool getactivewindow 2>/dev/null || echo 0)"
}
# Waits until the active window is no longer $1; prints the new one.
active_after() {
  local now
  for _ in $(seq 100); do
    now=$(active_window)
    [[ $now != "$1" && $now != 0x0 ]] && break
    sleep 0.05
  done
  echo "$now"
}

# Waits until the active window is one named $1; prints it, or nothing.
active_named() {
  local now
  for _ in $(seq 100); do
    now=$(active_window)
    [[ $now != 0x0 && $(xdotool getwindowname "$now" 2>/dev/null) == "$1" ]] && echo "$now" && return
    sleep 0.05
  done
}

# A message box over a file dialog: a name that is not there typed into the
# Open dialog brings the dialog's own "File not found" box. It is on top and
# active, a click on the file dialog behind does not bury it, its OK button
# takes a click, and the file dialog is usable after it.
"$quillon" "$vob" >"$work/modal.log" 2>&1 &
pid=$!
id=$(window_of "$pid")
[[ -n $id ]] || fail "modal: no window"
main=$(printf '0x%x' "$id")
xdotool windowactivate --sync "$id" key --clearmodifiers ctrl+o
dialog=$(active_named Open)
[[ -n $dialog ]] || fail "modal: no Open dialog"
xdotool type --delay 10 nosuch.VOB
xdotool key Return
box=$(active_after "$dialog")
[[ $box != "$main" ]] || fail "modal: the file dialog closed instead of saying the file is not there"
[[ $(top_window) == "$box" ]] || fail "modal: the message box is not on top"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 20)) click 1
sleep 0.3
[[ $(top_window) == "$box" ]] || fail "modal: a click on the file dialog put it over the message box"
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove --window "$box" $((WIDTH - 50)) $((HEIGHT - 24)) click 1
now=$(active_after "$box")
[[ $now == "$dialog" ]] || fail "modal: OK did not close the message box ($now active)"
xdotool key Escape
[[ $(active_after "$dialog") == "$main" ]] || fail "modal: the file dialog did not close"
xdotool windowactivate --sync "$id" key --clearmodifiers ctrl+q
wait "$pid" || fail "modal: exit status $?"
echo "PASS message box over the file dialog"

# A title taken off the disc overview by keyboard, as a person would: Find
# (Ctrl+F) selects the title's line, Tab reaches Extract, and each dialog in
# turn (the choices, the folder, the planned names) is on top and takes the
# keys. The window writes what the command line writes.
disc=$(dirname "$vob")
"$quillon" "$disc" >"$work/title.log" 2>&1 &
pid=$!
id=$(window_of "$pid")
[[ -n $id ]] || fail "title: no window"
main=$(printf '0x%x' "$id")
xdotool windowactivate --sync "$id" key --clearmodifiers ctrl+f
find=$(active_named Find)
[[ -n $find ]] || fail "title: Ctrl+F opened no Find dialog"
[[ $(top_window) == "$find" ]] || fail "title: the Find dialog is not on top"
xdotool type --delay 5 "Title 1:"
xdotool key Return
[[ $(active_after "$find") == "$main" ]] || fail "title: Find did not close"
xdotool key Tab Tab space
choices=$(active_named "Extract title 1")
[[ -n $choices ]] || fail "title: Extract on the title line did not offer the title's choices"
xdotool key Return
folder=$(active_named "Extract title 1 into folder")
[[ -n $folder ]] || fail "title: no folder dialog"
mkdir -p "$work/window-title" "$work/cli-title"
xdotool key ctrl+a
xdotool type --delay 5 "$work/window-title"
xdotool key Return
question=$(active_named Extract)
[[ -n $question ]] || fail "title: no question with the planned names"
[[ $(top_window) == "$question" ]] || fail "title: the question is not on top"
xdotool key Return
[[ -n $(active_named "$disc - DVD Quillon Tool") ]] || fail "title: the question did not close"
for _ in $(seq 100); do [[ -s $work/window-title/title01.txt ]] && break; sleep 0.05; done
[[ $(xdotool getwindowname "$id") == "$disc - DVD Quillon Tool" ]] || fail "title: the window no longer names the disc"
xdotool windowactivate --sync "$id" key --clearmodifiers ctrl+q
wait "$pid" || fail "title: exit status $?"
"$quillon" extract "$disc" --title 1 -d "$work/cli-title" 2>"$work/cli-title.err" || fail "title: the command line failed"
diff -r "$work/window-title" "$work/cli-title" >"$work/title.diff" || fail "title: the window wrote other files: $(head -3 "$work/title.diff")"
echo "PASS a title by keyboard from the disc overview"

# Large fonts on a small screen: at 144 and 192 dpi on 1024 x 600 the window
# opens inside the screen and its least size fits it (the buttons wrap).
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3>"$work/small" >"$work/xvfb-small.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/small ]] && break; sleep 0.05; done
[[ -s $work/small ]] || fail "the small Xvfb did not start"
big=$DISPLAY
export DISPLAY=":$(cat "$work/small")"
openbox >"$work/openbox-small.log" 2>&1 &
pids+=($!)
sleep 0.5
for dpi in 144 192; do
  rm -rf "$XDG_CONFIG_HOME"
  QT_FONT_DPI=$dpi "$quillon" "$vob" >"$work/dpi$dpi.log" 2>&1 &
  pid=$!
  id=$(window_of "$pid")
  [[ -n $id ]] || fail "$dpi dpi: no window"
  sleep 0.3
  origin=$(frame_origin "$id")
  frame=$(xwininfo -id "$id" -tree | sed -n 's/^  Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  size=$(xwininfo -id "$frame" | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print w "x" h}')
  least=$(xprop -id "$id" WM_NORMAL_HINTS | sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1x\2/p')
  echo "$dpi dpi: frame at $origin, $size; least client size $least"
  IFS=, read -r x y <<<"$origin"
  IFS=x read -r w h <<<"$size"
  IFS=x read -r lw lh <<<"$least"
  ((x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 600)) || fail "$dpi dpi: the frame is off the screen"
  client=$(xwininfo -id "$id" | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print w "x" h}')
  IFS=x read -r cw ch <<<"$client"
  ((lw + w - cw <= 1024 && lh + h - ch <= 600)) || fail "$dpi dpi: least size $least does not fit"
  xdotool windowactivate --sync "$id" key --clearmodifiers ctrl+q
  wait "$pid" || fail "$dpi dpi: exit status $?"
done
export DISPLAY=$big
echo "PASS large fonts on a small screen"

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
