#!/usr/bin/env bash
# End to end under weston nested in Xvfb: the program as a native Wayland
# client, clicked with real pointer events (xdotool in Xvfb, which weston's
# window passes on). After a drag of the window by its background, one click on
# the close picture ends the program and writes the bounds (the position as
# read: a Wayland client cannot know its own). Minimised, the window comes back
# at a second start. At QT_SCALE_FACTOR=2 on 1280 x 800 the window fits the
# screen and its close picture can be clicked. Set DORVEL_E2E_SHOTS to a folder
# to keep the screenshots.
#
# usage: wayland_weston_e2e.sh PROGRAM_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
e2e_prepare "$1" xvfb-run xdotool weston import convert

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
work=$1 here=$2
prog=$work/prog
. "$here/e2e_lib.sh"
. "$here/wayland_lib.sh"
trap 'stop_compositor' EXIT

background='#204060'
mkdir -p "$work/weston"
chmod 700 "$work/weston"
printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=0xff204060\n' > "$work/weston/weston.ini"
env -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/weston" weston --backend=x11-backend.so --width=1280 --height=800 \
  --config="$work/weston/weston.ini" >"$work/weston.log" 2>&1 &
compositor_pid=$!
wait_socket "$work/weston" || { echo "weston did not start:" >&2; cat "$work/weston.log" >&2; exit 1; }
shot=0
# find_window: sets X, Y, W, H to the bounds of what is not background on
# weston's output (the program's one window); W is 0 when nothing shows. The
# pointer goes to the corner first, out of the picture. Until weston has seen
# the pointer move inside its output it draws its cursor at its top-left, so the
# top-left 32 x 32 pixels, where the window never is in this test, are left out.
find_window() {
  xdotool mousemove 1279 799
  shot=$((shot + 1))
  import -window root "$work/shot$shot.png"
  [ -z "${DORVEL_E2E_SHOTS:-}" ] || cp "$work/shot$shot.png" "$DORVEL_E2E_SHOTS/weston-$shot.png"
  local box
  box=$(convert "$work/shot$shot.png" -fill "$background" -draw 'rectangle 0,0 31,31' -crop 1270x790+0+0 +repage -bordercolor "$background" -border 1 \
    -format '%@' info: 2>/dev/null)
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  W=${BASH_REMATCH[1]} H=${BASH_REMATCH[2]} X=$((BASH_REMATCH[3] - 1)) Y=$((BASH_REMATCH[4] - 1))
  [ "$W" -gt 1 ] || W=0
}
# wait_window CONDITION: up to 20 s until the window's bounds meet CONDITION.
wait_window() {
  local i
  for i in $(seq 1 40); do
    find_window && eval "$1" && return 0
    sleep 0.5
  done
  return 1
}
# click_picture X Y: moves onto the picture, as a user does, and clicks once.
click_picture() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousemove $(($1 + 1)) $(($2 + 1))
  sleep 0.3
  xdotool click 1
}
ends() { timeout 10 tail --pid="$1" -f /dev/null; }

run_program "$prog/dorvel-calendar" &
pid=$!
check "the window shows at 750 x 500" 'wait_window "[ \$W = 750 ] && [ \$H = 500 ]"'
echo "window at $X,$Y"
# The pointer leaves weston's window and comes back, so that weston takes it in
# afresh: without this, now and then weston never follows the pointer at all.
xdotool mousemove 1350 850
sleep 0.3
xdotool mousemove 600 500
sleep 0.3
# A drag by the background, to the upper left.
from_x=$((X + 20)) from_y=$((Y + 40))
xdotool mousemove $from_x $from_y
sleep 0.3
xdotool mousedown 1
for i in $(seq 1 10); do
  xdotool mousemove $((from_x - 5 * i)) $((from_y - 2 * i))
  sleep 0.05
done
xdotool mouseup 1
was_x=$X was_y=$Y
check "the drag moved the window" 'wait_window "[ \$X = $((was_x - 50)) ] && [ \$Y = $((was_y - 20)) ]"'
# Minimised, and back at a second start.
click_picture $((X + W - 55)) $((Y + 10))
check "the minimise picture hides the window" 'wait_window "[ \$W = 0 ]"'
rc=0
(run_program timeout 20 "$prog/dorvel-calendar") || rc=$?
check "the second start ends with status 0" '[ $rc = 0 ]'
check "the window shows again" 'wait_window "[ \$W = 750 ] && [ \$H = 500 ]"'
echo "window at $X,$Y"
# Once more a drag, this time by the left part of the background, then one click on close.
xdotool mousemove $((X + 20)) $((Y + 60))
sleep 0.3
xdotool mousedown 1
for i in $(seq 1 10); do
  xdotool mousemove $((X + 20 + 3 * i)) $((Y + 60 + 2 * i))
  sleep 0.05
done
xdotool mouseup 1
check "the window moved again" 'wait_window "[ \$W = 750 ] && [ \$X = $((X + 30)) ]"'
click_picture $((X + W - 20)) $((Y + 10))
check "one click on the close picture ends the program" 'ends $pid'
wait $pid || true
check "FormSize.ini holds the size and the position as read" '[ "$(form_size)" = "1 750 500 265 135" ]'

# Twice the scale on 1280 x 800: a screen of 640 x 400, smaller than the window.
rm "$prog/Data/FormSize.ini"
run_program env QT_SCALE_FACTOR=2 "$prog/dorvel-calendar" &
pid=$!
check "at scale factor 2 the window fills the screen" 'wait_window "[ \$X = 0 ] && [ \$Y = 0 ] && [ \$W -ge 1270 ] && [ \$H -ge 790 ]"'
click_picture 1240 20
check "one click on the close picture ends the program" 'ends $pid'
wait $pid || true
check "FormSize.ini holds the fitted size and no negative position" '[ "$(form_size)" = "1 640 400 0 0" ]'
exit $fail
SESSION
chmod +x "$work/session.sh"

rc=0
# The X screen is larger than weston's window, so the pointer can leave it.
timeout 150 xvfb-run -a -s "-screen 0 1400x900x24" "$work/session.sh" "$work" "$here" || rc=$?
[ $rc = 0 ] || cat "$work/weston.log"
exit $rc
