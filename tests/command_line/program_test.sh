#!/usr/bin/env bash
# The real program's command line with no X display: --help and --version answer on standard
# output with status 0; a bad command line gets the problem and the usage on standard error
# and status 2, and nothing starts (no display is tried, no profile is written).
set -uo pipefail
fail() { echo "FAILED: $*"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# run DISPLAY ARGS...: the program's status, standard output and error in $rc, $out, $err.
run() {
  local display=$1
  shift
  rm -rf "$tmp/config"
  mkdir "$tmp/config"
  env -u DISPLAY ${display:+DISPLAY=$display} ALSOFT_DRIVERS=null XDG_CONFIG_HOME="$tmp/config" \
    timeout 20 "$PALMCREST_BIN" "$@" >"$tmp/out" 2>"$tmp/err" 3>&-
  rc=$?
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
}

for display in "" ":999" "nohost.invalid:0"; do
  run "$display" --version
  [[ $rc == 0 && $out == "palmcrest $PALMCREST_VERSION" && -z $err ]] ||
    fail "--version with DISPLAY='$display': status $rc, output '$out', error '$err'"
done
echo "ok: --version prints 'palmcrest $PALMCREST_VERSION' with no, a dead or an unknown display"

run "" --help
[[ $rc == 0 && $(head -n 1 <<<"$out") == "Usage: palmcrest "* && $out == *--version* && -z $err ]] ||
  fail "--help: status $rc, output '$out', error '$err'"
echo "ok: --help prints the usage with no display"

# Each bad command line: its first line on standard error, then the usage; nothing else.
while IFS='|' read -r expected args; do
  read -ra argv <<<"$args"
  run ":999" "${argv[@]}"
  [[ $rc == 2 ]] || fail "'$args': status $rc, expected 2 ($err)"
  [[ -z $out ]] || fail "'$args': wrote '$out' to standard output"
  [[ $(wc -l <"$tmp/err") == 2 && $(sed -n 1p "$tmp/err") == "palmcrest: $expected" &&
     $(sed -n 2p "$tmp/err") == "Usage: palmcrest "* ]] || fail "'$args': standard error was '$err'"
  [[ -z $(ls -A "$tmp/config") ]] || fail "'$args': the program started and wrote its profile"
  echo "ok: '$args' -> $expected"
done <<'CASES'
unknown option '--fly'|--fly
option '--help' takes no argument|--help=x
option '--version' is given twice|--version --version
unexpected argument 'island'; the program takes no file or other argument|island
unknown option '--fly'|--help --fly
option '--display-mode-watch' is for the program's own use only|--display-mode-watch
option '--display-mode-watch' is for the program's own use only|--display-mode-watch --version
CASES

# "--" alone ends the options and starts the viewer as no option does: here it finds no display.
run ":999" --
[[ $rc == 1 && $err == *"cannot open the X display"* ]] || fail "'--': status $rc, error '$err'"
echo "ok: '--' alone starts the viewer"

"$PALMCREST_BIN" --version >/dev/full 2>"$tmp/err"
rc=$?
[[ $rc == 1 && $(cat "$tmp/err") == *"cannot write"* ]] || fail "--version to a full disk: status $rc"
echo "ok: a full standard output is status 1"
echo PASSED
