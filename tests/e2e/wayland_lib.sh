# Shared by the Wayland end-to-end scripts; sourced after e2e_lib.sh, with
# $work set. The compositor runs in a runtime folder of its own under $work;
# the script that starts it stops it on exit with stop_compositor.

compositor_pid=
stop_compositor() {
  [ -n "$compositor_pid" ] || return 0
  kill "$compositor_pid" 2>/dev/null || true
  wait "$compositor_pid" 2>/dev/null || true
  compositor_pid=
}

# The program's own runtime folder (its one-copy lock and socket).
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"

# wait_socket DIR: waits up to 10 s for a Wayland socket in DIR and sets
# WAYLAND_SOCKET_PATH to its full path.
wait_socket() {
  local i s
  for i in $(seq 1 100); do
    for s in "$1"/wayland-*; do
      [ -S "$s" ] && { WAYLAND_SOCKET_PATH=$s; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# start_sway: sway headless on one output of 1280 x 800 without input devices;
# the program's windows float. Sets SWAYSOCK and WAYLAND_SOCKET_PATH. Sway
# refuses to run as root, so under root it runs as nobody.
start_sway() {
  local rt="$work/sway"
  mkdir -p "$rt"
  cat > "$rt/config" <<'CONFIG'
xwayland disable
output HEADLESS-1 resolution 1280x800 bg #204060 solid_color
default_border none
for_window [app_id="dorvel-calendar"] floating enable
focus_on_window_activation focus
CONFIG
  local as=()
  if [ "$(id -u)" = 0 ]; then
    chmod 711 "$work"
    chown -R 65534:65534 "$rt"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  chmod 700 "$rt"
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$rt" XDG_RUNTIME_DIR="$rt" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${as[@]}" sway -c "$rt/config" >"$work/sway.log" 2>&1 &
  compositor_pid=$!
  wait_socket "$rt" || { echo "sway did not start:" >&2; cat "$work/sway.log" >&2; return 1; }
  local i
  for i in $(seq 1 50); do
    SWAYSOCK=$(ls "$rt"/sway-ipc.*.sock 2>/dev/null | head -1)
    [ -n "$SWAYSOCK" ] && swaymsg -s "$SWAYSOCK" -t get_version >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "sway's IPC did not answer" >&2
  return 1
}

# run_program ARGS...: runs ARGS (the program, or a command that starts it) as
# a Wayland client of the running compositor, in place of the calling shell: in
# the background (run_program ... &, and $! is its process id) or in a subshell.
run_program() {
  exec env XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY="$WAYLAND_SOCKET_PATH" QT_QPA_PLATFORM=wayland \
    LANG=zh_CN.UTF-8 "$@"
}

# sway_view PID: prints "x y width height visible focused" of the window of
# the program with that process id as sway has it, or nothing when sway has none.
sway_view() {
  swaymsg -s "$SWAYSOCK" -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(n):
    if n.get("app_id") == "dorvel-calendar" and n.get("pid") == int(sys.argv[1]):
        r = n["rect"]
        print(r["x"], r["y"], r["width"], r["height"], str(n.get("visible")).lower(), str(n.get("focused")).lower())
        return True
    return any(walk(c) for c in n.get("nodes", []) + n.get("floating_nodes", []))
walk(json.load(sys.stdin))' "$1"
}

# wait_view PID CONDITION: waits up to 20 s until the window of the program
# with that process id, read into X Y W H VISIBLE FOCUSED, meets CONDITION.
wait_view() {
  local i
  for i in $(seq 1 100); do
    read -r X Y W H VISIBLE FOCUSED < <(sway_view "$1"; echo) || true
    [ -n "${W:-}" ] && eval "$2" && return 0
    sleep 0.2
  done
  return 1
}

# form_size: FormSize.ini of $prog on one line, blank separated.
form_size() { tr -d '\r' < "$prog/Data/FormSize.ini" | tr '\n' ' ' | sed 's/ $//'; }
