#!/usr/bin/env bash
# Fails on a source of the product, its suites, benchmarks or fuzz targets that clang-format (with the
# repository's .clang-format) would change. Apply the format with: clang-format -i <file>...
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends clang-format
fi

folders=(adapters platform ui store signing package workspace app tests bench fuzz)
mapfile -t sources < <(git ls-files -co --exclude-standard -- "${folders[@]}" | grep -E '\.(h|cpp)$' |
  while IFS= read -r f; do [ -e "$f" ] && printf '%s\n' "$f"; done)

failed=0
for f in "${sources[@]}"; do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "$f: not formatted (clang-format -i $f)" >&2
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "check_format.sh: some sources differ from .clang-format" >&2
  exit 1
fi
echo "check_format.sh: ${#sources[@]} sources formatted"
