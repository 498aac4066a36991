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
  [ -n "${X_WM_LOG:-}" ] && rm -f "$X_WM_LOG"
  X_WM_LOG=""
}

start_x_session() {
  local with_wm="${1:-1}" i
  # Xvfb chooses a free display itself and tells its number when it is ready,
  # so that sessions started at the same time never share one. It does not
  # reset when its last client leaves (the check below is one), which would
  # refuse the window manager's connection meanwhile.
  local numberfile
  numberfile="$(mktemp /tmp/kelmsort-xvfb-XXXXXX)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numberfile" >/dev/null 2>&1 &
  X_PIDS+=($!)
  for i in $(seq 200); do
    [ -s "$numberfile" ] && break
    kill -0 "${X_PIDS[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  local n
  n="$(head -1 "$numberfile" 2>/dev/null || true)"
  rm -f "$numberfile"
  [ -n "$n" ] || { echo "no X server could be started" >&2; return 1; }
  export DISPLAY=":$n"
  xdpyinfo >/dev/null 2>&1 || { echo "the X server on $DISPLAY does not answer" >&2; return 1; }
  if [ "$with_wm" = 1 ]; then
    X_WM_LOG="$(mktemp /tmp/kelmsort-openbox-XXXXXX)"
    openbox >"$X_WM_LOG" 2>&1 &
    X_WM_PID=$!
    X_PIDS+=($X_WM_PID)
    for i in $(seq 600); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
      kill -0 "$X_WM_PID" 2>/dev/null || break
      sleep 0.05
    done
    echo "openbox did not start: $(cat "$X_WM_LOG")" >&2
    return 1
  fi
}
