# Sourced by the end-to-end test and the start-up benchmark: starts an X
# server of its own (Xvfb on a free display) with openbox as window manager,
# and ends both when the sourcing script exits.
#
#   start_x_session [with_wm]   exports DISPLAY; with_wm 0 starts no manager
#   stop_x_session              called by the EXIT trap

X_PIDS=()

stop_x_session() {
  local pid
  for pid in "${X_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${X_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  X_PIDS=()
}

start_x_session() {
  local with_wm="${1:-1}" n
  for n in $(seq 140 240); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    X_PIDS+=($!)
    export DISPLAY=":$n"
    local i
    for i in $(seq 100); do
      xdpyinfo >/dev/null 2>&1 && break
      kill -0 "${X_PIDS[-1]}" 2>/dev/null || break
      sleep 0.05
    done
    if xdpyinfo >/dev/null 2>&1; then break; fi
    # Lost the display to someone else: try the next one.
    unset 'X_PIDS[-1]'
  done
  xdpyinfo >/dev/null 2>&1 || { echo "no X server could be started" >&2; return 1; }
  if [ "$with_wm" = 1 ]; then
    openbox >/dev/null 2>&1 &
    X_PIDS+=($!)
    local i
    for i in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.05
    done
  fi
}
