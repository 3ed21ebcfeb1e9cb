#!/usr/bin/env bash
# End to end with a screen reader's view: starts a session bus (dbus-run-session),
# an X server (Xvfb) and the accessibility bus (at-spi2-core) of their own, runs
# the real program with accessibility on, and reads and drives its tree with
# atspi_reader.py: the calendar as a table of named days, the selected day
# following the keys, every button's name and press action, the note's name and
# the tab order. Everything started here is stopped when it ends.
#
# usage: a11y_e2e.sh PROGRAM_DIR [check|dump]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/e2e_lib.sh"
e2e_prepare "$1" xvfb-run xdotool sqlite3 dbus-run-session
mode=${2:-check}
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }

# The note of 2024-02-10, the day the checks look at.
sqlite3 "$work/prog/Data/UserData.mdb" \
  "insert into UserCon (conIndex, data) values ('20240210', '{\\rtf1\\ansi\\ansicpg936 {\\fonttbl{\\f0 SimSun;}}\\f0 happy new year\\par}')"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
# Runs inside the session bus and the X server.
set -uo pipefail
prog=$1 reader=$2 mode=$3
"$LAUNCHER" --launch-immediately &
bus=$!
app=
stop() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  # The accessibility bus and its registry are the launcher's children.
  for child in $(pgrep -P "$bus" 2>/dev/null); do
    kill "$child" 2>/dev/null
  done
  kill "$bus" 2>/dev/null
  wait 2>/dev/null
}
trap stop EXIT
sleep 1
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$prog/dorvel-calendar" &
app=$!
/usr/bin/python3 "$reader" "$mode"
rc=$?
# The reader ends the program with its close button; it must be gone soon.
for _ in $(seq 1 50); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
  [ "$mode" = dump ] || { echo "FAILED: the close button did not end the program"; rc=1; }
else
  app=
fi
exit $rc
SESSION
chmod +x "$work/session.sh"

export LANG=zh_CN.UTF-8 QT_QPA_PLATFORM=xcb LAUNCHER="$launcher" E2E_LIB="$here/../e2e/e2e_lib.sh"
export XDG_RUNTIME_DIR="$work/runtime" NO_AT_BRIDGE=0
mkdir -m 700 "$work/runtime"
rc=0
timeout 170 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
  "$work/session.sh" "$work/prog" "$here/atspi_reader.py" "$mode" || rc=$?

if [ "$mode" != dump ]; then
  note=$(sqlite3 "$work/prog/Data/UserData.mdb" "select data from UserCon where conIndex = '20240210'")
  # √ is U+221A, written as \u8730.
  check "the mark pressed through the bus was stored with the note" '[[ "$note" == *"\\u8730?"* ]]'
fi
[ $fail = 0 ] || rc=1
exit $rc
