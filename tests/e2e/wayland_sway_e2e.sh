#!/usr/bin/env bash
# End to end under sway, headless: the program as a native Wayland client.
# At QT_SCALE_FACTOR=2 on the 1280 x 800 output the window fits the screen and a
# close from the compositor saves bounds without a negative position. Behind
# the window of a copy from another program directory, a second start with a
# launcher's xdg-activation token gives the window the focus. Hidden in sway's
# scratchpad, a second start (with a token, then without one) ends with status
# 0 and shows the window again, focused. Set DORVEL_E2E_SHOTS to a folder to
# keep screenshots (grim).
#
# usage: wayland_sway_e2e.sh PROGRAM_DIR ACTIVATION_TOKEN_TOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
token_tool=${2:-}
[ -x "$token_tool" ] || { echo "SKIP: the activation token tool was not built"; exit 77; }
e2e_prepare "$1" sway swaymsg setpriv python3
. "$here/wayland_lib.sh"
trap 'kill $(jobs -p) 2>/dev/null; stop_compositor; rm -rf "$work"' EXIT
prog=$work/prog
start_sway

shot() { # NAME
  [ -z "${DORVEL_E2E_SHOTS:-}" ] || WAYLAND_DISPLAY="$WAYLAND_SOCKET_PATH" grim "$DORVEL_E2E_SHOTS/sway-$1.png" || true
}

close_by_compositor() { # PID: sway asks the window to close, as its close button would
  swaymsg -s "$SWAYSOCK" "[pid=$1] kill" >/dev/null
  local rc=0
  timeout 20 tail --pid="$1" -f /dev/null || rc=$?
  wait "$1" || rc=$?
  return $rc
}

# Twice the scale on 1280 x 800: a screen of 640 x 400, smaller than the window.
run_program env QT_SCALE_FACTOR=2 "$prog/dorvel-calendar" &
pid=$!
check "at scale factor 2 the window fits the output" 'wait_view $pid "[ \$X = 0 ] && [ \$Y = 0 ] && [ \$W = 1280 ] && [ \$H = 800 ]"'
echo "window at $X,$Y size ${W}x$H"
shot scale2
check "a close from the compositor ends the program" 'close_by_compositor $pid'
check "FormSize.ini holds the fitted size and no negative position" '[ "$(form_size)" = "1 640 400 0 0" ]'

# Hidden in the scratchpad, brought back by a second start.
run_program "$prog/dorvel-calendar" &
pid=$!
check "the window shows at its size" 'wait_view $pid "[ \$W = 750 ] && [ \$H = 500 ] && [ \$VISIBLE = true ]"'
new_token() { WAYLAND_DISPLAY="$WAYLAND_SOCKET_PATH" "$token_tool" dorvel-calendar; }
second_start() { # TOKEN: a start of the program directory that runs already
  local rc=0
  (run_program env XDG_ACTIVATION_TOKEN="$1" timeout 20 "$prog/dorvel-calendar") || rc=$?
  return $rc
}

# Behind another window: activated through the token.
cp -r "$1" "$work/other"
rm -f "$work/other/Data/FormSize.ini"
run_program "$work/other/dorvel-calendar" &
other=$!
check "a copy of another program directory takes the focus" 'wait_view $other "[ \$FOCUSED = true ]"'
check "the second start ends with status 0 (behind)" 'second_start "$(new_token)"'
check "the token gives the window the focus" 'wait_view $pid "[ \$FOCUSED = true ]"'
shot activated
close_by_compositor $other || true

for how in token plain; do
  swaymsg -s "$SWAYSOCK" "[pid=$pid] move scratchpad" >/dev/null
  check "hidden in the scratchpad ($how)" 'wait_view $pid "[ \$VISIBLE = false ]"'
  token=
  [ $how = plain ] || token=$(new_token)
  check "the second start ends with status 0 ($how)" 'second_start "$token"'
  check "the window shows again, focused ($how)" 'wait_view $pid "[ \$VISIBLE = true ] && [ \$FOCUSED = true ]"'
  shot "back-$how"
done
check "still one running copy" 'kill -0 $pid'
check "a close from the compositor ends the program" 'close_by_compositor $pid'
# The size is the window's; the position, which a Wayland client cannot know, stays as read.
check "FormSize.ini holds the size and the position as read" '[ "$(form_size)" = "1 750 500 0 0" ]'
[ $fail = 0 ] || cat "$work/sway.log"
exit $fail
