#!/usr/bin/env bash
# Sets everything up and starts the program on the demo installation (build/program).
# Without a display the program runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the demo needs: the program and its folder, the sample tender package, the stand-ins
# (the test suites are built by scripts/test.sh).
VELMORANT_TARGETS="Velmorant program_databases program_folder sample_package demo_services" \
  scripts/setup.sh build
program=build/program
# Stand-ins of the signing platform and agent; they end with the program ($$ becomes it by exec).
[ -x build/demo_services ] && build/demo_services "$program" $$ &
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Velmorant under Xvfb (virtual display)."
  exec xvfb-run -a -s "-screen 0 1600x900x24" "$program/Velmorant"
fi
exec "$program/Velmorant"
