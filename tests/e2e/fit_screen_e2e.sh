#!/usr/bin/env bash
# End to end under Xvfb: at QT_SCALE_FACTOR=2 a screen of 1280 x 800 is one of
# 640 x 400, smaller than the window. A first start, and a start with saved
# bounds larger than the screen and partly off it, both show the window shrunk
# to the screen and wholly on it; one click on its close picture ends the
# program, and FormSize.ini gets no negative position.
#
# usage: fit_screen_e2e.sh PROGRAM_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
e2e_prepare "$1" xvfb-run xdotool

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
prog=$1
. "$E2E_LIB"
run_once() { # $1: what the run is
  "$prog/dorvel-calendar" &
  local pid=$!
  find_window 1000 4000 || { echo "the main window did not appear" >&2; return 1; }
  sleep 1
  check "the window fills the screen, wholly on it ($1)" '[ "$X,$Y,$WIDTH,$HEIGHT" = 0,0,1280,800 ]'
  # The close picture, at the top right: moving onto it shows its highlight.
  xdotool mousemove 1240 20
  sleep 0.3
  xdotool mousemove 1241 21
  sleep 0.3
  xdotool click 1
  check "one click on the close picture ends the program ($1)" 'timeout 10 tail --pid=$pid -f /dev/null'
  wait $pid || true
  check "FormSize.ini holds the size of the screen at 0, 0 ($1)" \
    '[ "$(tr -d "\r" < "$prog/Data/FormSize.ini" | tr "\n" " ")" = "1 640 400 0 0 " ]'
}
run_once "first start"
printf '1\r\n900\r\n700\r\n-50\r\n-8\r\n' > "$prog/Data/FormSize.ini"
run_once "saved larger and partly off the screen"
exit $fail
SESSION
chmod +x "$work/session.sh"

export LANG=zh_CN.UTF-8 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 E2E_LIB="$here/e2e_lib.sh"
timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" "$work/session.sh" "$work/prog"
