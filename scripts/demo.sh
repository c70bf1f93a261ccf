#!/usr/bin/env bash
# Sets everything up and starts the program on the demo installation (build/program) with the
# stand-ins of the signing platform and agent beside it. Without a display the program runs unseen
# under Xvfb. The stand-ins end with the program; Ctrl-C, or a kill of this script's process, ends
# both.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the demo needs: the program and its folder, the sample tender package, the stand-ins
# (the test suites are built by scripts/test.sh).
VELMORANT_TARGETS="Velmorant program_databases program_folder sample_package demo_services" \
  scripts/setup.sh build
program=build/program

services=""
app=""
headless=""
# Ends what this script started: the program, then the stand-ins. Under Xvfb the program alone is
# ended, so that xvfb-run ends Xvfb and removes its files itself; its whole process group only when
# no program is found there.
finish() {
  if [ -n "$app" ]; then
    if [ -n "$headless" ]; then
      pkill -TERM -P "$app" -x Velmorant || kill -TERM -- "-$app" 2>/dev/null || true
    else
      kill -TERM "$app" 2>/dev/null || true
    fi
  fi
  if [ -n "$services" ]; then kill -TERM "$services" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The stand-ins say "ready" once both listen; they never wait for a port that another run holds,
# but say why they cannot start and end.
exec {ready}< <(exec build/demo_services "$program" "$$")
services=$!
line=""
read -r -u "$ready" line || true
if [ "$line" != ready ]; then
  echo "demo.sh: the stand-ins of the signing platform and agent did not start (see above);" \
    "the demo needs them for \"生成\"." >&2
  exit 1
fi

# The program runs in a session of its own, away from the terminal's Ctrl-C, and is ended by the
# traps above; waiting in the background lets a signal to this script end the wait at once.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Velmorant under Xvfb (virtual display), where it is not seen."
  echo "End it and the stand-ins with Ctrl-C here, or from elsewhere with: kill $$"
  headless=1
  setsid xvfb-run -a -s "-screen 0 1600x900x24" "$program/Velmorant" &
else
  setsid "$program/Velmorant" &
fi
app=$!
status=0
wait "$app" || status=$?
app=""
exit "$status"
