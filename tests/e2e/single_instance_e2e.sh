#!/usr/bin/env bash
# End to end: one running copy per program directory. Under Xvfb, starts the
# program, starts a copy of another program directory beside it and gives that
# one the focus, then starts the first directory again: the second start ends at
# once with status 0, changes no file, and the first copy's window has the
# focus. Then the first copy is killed, and a new start runs in its place.
#
# usage: single_instance_e2e.sh PROGRAM_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
e2e_prepare "$1" xvfb-run xdotool
cp -r "$work/prog" "$work/other"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
prog=$1 other=$2
. "$E2E_LIB"
# main_windows: the ids of the visible windows of the program at least 750 wide.
main_windows() {
  local wid
  for wid in $(xdotool search --onlyvisible --class 'Dorvel' 2>/dev/null || true); do
    WIDTH=0
    eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null || true)"
    [ "${WIDTH:-0}" -ge 750 ] && echo "$wid"
  done
  return 0
}
# wait_windows N: waits up to 20 s until N main windows show.
wait_windows() {
  local i
  for i in $(seq 1 100); do
    [ "$(main_windows | wc -l)" -ge "$1" ] && return 0
    sleep 0.2
  done
  return 1
}
trap 'kill -9 $(jobs -p) 2>/dev/null || true' EXIT

"$prog/dorvel-calendar" &
first=$!
wait_windows 1 || { echo "the first window did not appear" >&2; exit 1; }
sleep 1.5
first_window=$(main_windows)
"$other/dorvel-calendar" &
beside=$!
check "a copy of another program directory runs beside the first" 'wait_windows 2'
sleep 1.5
beside_window=$(main_windows | grep -v -x "$first_window")
xdotool windowfocus --sync "$beside_window"
before=$(cd "$prog" && find . -type f -newermt '1970-01-01' -printf '%p %s %T@\n' | sort | md5sum)
started=$(date +%s%N)
rc=0
timeout 20 "$prog/dorvel-calendar" || rc=$?
took=$((($(date +%s%N) - started) / 1000000))
echo "the second start took $took ms"
check "the second start ends with status 0" '[ $rc = 0 ]'
check "the first copy still runs" 'kill -0 $first'
# The first copy raises its window when the hand-over arrives, which may be a
# moment after the second start has ended.
has_focus() {
  local i
  for i in $(seq 1 50); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$first_window" ] && return 0
    sleep 0.1
  done
  return 1
}
check "the first copy's window has the focus" has_focus
after=$(cd "$prog" && find . -type f -newermt '1970-01-01' -printf '%p %s %T@\n' | sort | md5sum)
check "the second start changed no file" '[ "$before" = "$after" ]'
check "still one window per program directory" '[ "$(main_windows | wc -l)" = 2 ]'

kill -9 $first
wait $first 2>/dev/null || true
"$prog/dorvel-calendar" &
check "a start after a killed copy runs" 'wait_windows 2 && kill -0 $!'
exit $fail
SESSION
chmod +x "$work/session.sh"

export LANG=zh_CN.UTF-8 QT_QPA_PLATFORM=xcb E2E_LIB="$here/e2e_lib.sh"
timeout 150 xvfb-run -a -s "-screen 0 1280x800x24" "$work/session.sh" "$work/prog" "$work/other"
