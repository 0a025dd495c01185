# Sourced by shell scripts: start_xvfb SCREEN starts Xvfb on a free display, exports DISPLAY and
# sets XVFB_PID once the server answers clients. The server is started by xdisplay.py, the
# scripts' one starter (-noreset and the readiness probe are explained there); the caller
# stops it with kill "$XVFB_PID".
start_xvfb() {
  local started
  started="$(python3 "$(dirname "${BASH_SOURCE[0]}")/xdisplay.py" "${1:-1024x768x24}")" || return 1
  XVFB_PID="${started%% *}"
  export DISPLAY="${started#* }"
}
