#!/usr/bin/env bash
# The demo's stand-ins, started while a test run holds the signing agent's port, say so and end at
# once instead of waiting for the port. Usage: held_port_test.sh <demo_services>
set -euo pipefail
services=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
printf '[Service]\nSite=https://127.0.0.1:7443/\nCAFile=Cert/demo-ca.pem\n' >"$folder/Velmorant.ini"

# Hold the port's lock as a test run does (waiting meanwhile, as the tests do, while the tests of
# another build on this machine hold it).
lock="${TMPDIR:-/tmp}/velmorant-test-port-7688.lock"
exec {held}>>"$lock"
flock -w 500 "$held"

# Far more than the stand-ins need to start; far less than they waited for a held port.
status=0
said=$(timeout 120 "$services" "$folder" 2>&1 >/dev/null {held}>&-) || status=$?
echo "$said"
if [ "$status" -ne 1 ]; then
  echo "FAIL: demo_services ended with $status (124: still waiting after 120 s), expected 1" >&2
  exit 1
fi
if ! grep -q "port 7688 is held by a test run or another demo" <<<"$said"; then
  echo "FAIL: demo_services did not say that port 7688 is held" >&2
  exit 1
fi
echo "PASS: demo_services refused the held port at once"
