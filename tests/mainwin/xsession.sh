# Sourced by the end-to-end tests and the start-up benchmark: starts an X
# server of its own (Xvfb on a free display) with a window manager, openbox
# unless told otherwise, and ends both when the sourcing script exits.
#
#   start_x_session [wm]   exports DISPLAY; wm is 1 or openbox, fluxbox, twm,
#                          or 0 for none
#   stop_x_session         called by the EXIT trap

X_PIDS=()

stop_x_session() {
  local pid
  for pid in "${X_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  # What does not end within 2 s of being asked (fluxbox, at times) is
  # ended with SIGKILL.
  local _
  for _ in $(seq 40); do
    local running=0
    for pid in "${X_PIDS[@]}"; do kill -0 "$pid" 2>/dev/null && running=1; done
    [ "$running" = 0 ] && break
    sleep 0.05
  done
  for pid in "${X_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  for pid in "${X_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  X_PIDS=()
  [ -n "${X_WM_LOG:-}" ] && rm -f "$X_WM_LOG"
  [ -n "${X_WM_HOME:-}" ] && rm -rf "$X_WM_HOME"
  X_WM_LOG=""
  X_WM_HOME=""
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
  [ "$with_wm" = 1 ] && with_wm=openbox
  [ "$with_wm" = 0 ] && return 0
  X_WM_LOG="$(mktemp /tmp/kelmsort-wm-XXXXXX)"
  case "$with_wm" in
    openbox) openbox --sm-disable >"$X_WM_LOG" 2>&1 & ;;
    fluxbox)
      # Fluxbox writes its first settings into ~/.fluxbox: it gets a home of
      # its own. Without a background of its style's it starts no helper that
      # would open a message window when it cannot draw one.
      X_WM_HOME="$(mktemp -d /tmp/kelmsort-fluxbox-XXXXXX)"
      mkdir "$X_WM_HOME/.fluxbox"
      echo "background: none" >"$X_WM_HOME/.fluxbox/overlay"
      HOME="$X_WM_HOME" fluxbox >"$X_WM_LOG" 2>&1 &
      ;;
    twm) twm -f "$(dirname "${BASH_SOURCE[0]}")/../osproc/twmrc" >"$X_WM_LOG" 2>&1 & ;;
    *) echo "unknown window manager $with_wm" >&2; return 1 ;;
  esac
  X_WM_PID=$!
  X_PIDS+=($X_WM_PID)
  # An EWMH manager names its check window once it runs; twm has none, and
  # runs once it has given a probe window the WM_STATE of a managed window
  # (it takes over the windows already there when it starts).
  local probe_pid="" probe=""
  if [ "$with_wm" = twm ]; then
    xmessage -name kelmsort-wm-probe -title kelmsort-wm-probe probe >/dev/null 2>&1 &
    probe_pid=$!
  fi
  for i in $(seq 600); do
    kill -0 "$X_WM_PID" 2>/dev/null || break
    if [ -n "$probe_pid" ]; then
      [ -z "$probe" ] && probe="$(xdotool search --name "^kelmsort-wm-probe\$" 2>/dev/null | head -1 || true)"
      if [ -n "$probe" ] && xprop -id "$probe" WM_STATE 2>/dev/null | grep -q "window state"; then
        kill "$probe_pid" 2>/dev/null || true
        wait "$probe_pid" 2>/dev/null || true
        return 0
      fi
    else
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    fi
    sleep 0.05
  done
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
  echo "$with_wm did not start: $(cat "$X_WM_LOG")" >&2
  return 1
}
