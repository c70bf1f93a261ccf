#!/usr/bin/env bash
# Fails when a source includes a header of a layer above the one it stands on. The layers and their
# order are the list in the README's layout section. A product folder, its suites in tests/<folder>/
# and its test support in tests/support/<folder>/ stand on that folder's layer; the benchmarks, the
# fuzz targets and the programs in tests/support/ stand on the highest layer their own target links
# (read from the CMakeLists.txt of tests/, bench/ and fuzz/).
# Every #include counts, written with quotes or angle brackets, from the source root or relative to
# the including file ("../store/x.h"), so a use of a header alone (an inline function, a template, a
# constant) is caught as well as one the linker would refuse. A top-level folder of sources that the
# layer list does not name fails too.
#
#   scripts/check_layers.sh              check the tree
#   scripts/check_layers.sh --self-test  plant each refused form in a scratch copy and see it refused
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--self-test" ]; then
  exec scripts/check_layers_selftest.sh
fi

mapfile -t layers < <(sed -nE 's/^[0-9]+\. `([a-z_]+)\/`.*/\1/p' README.md)
if [ ${#layers[@]} -lt 2 ]; then
  echo "check_layers.sh: no layer list found in README.md" >&2
  exit 1
fi

failed=0
for folder in "${layers[@]}"; do
  if [ ! -d "$folder" ]; then
    echo "check_layers.sh: README.md names $folder/, which does not exist" >&2
    failed=1
  fi
done

# The files the tree holds (build folders and other ignored files left out).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(comm -23 <(git ls-files -co --exclude-standard | sort -u) <(git ls-files -d | sort -u))
else
  mapfile -t files < <(find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||' | sort)
fi
mapfile -t sources < <(printf '%s\n' "${files[@]}" | grep -E '\.(h|cpp)$' || true)
mapfile -t cmakelists < <(printf '%s\n' "${files[@]}" | grep -E '^(tests|bench|fuzz)/(.*/)?CMakeLists\.txt$' || true)

# Which target outside the layer folders each source belongs to, and what each target links.
targets=$(awk -f scripts/layers/targets.awk "${cmakelists[@]}")

if ! awk -v layers="${layers[*]}" -f scripts/layers/includes.awk \
  <(printf '%s\n' "$targets") <(printf '%s\n' "${files[@]}") "${sources[@]}"; then
  failed=1
fi

if [ "$failed" -ne 0 ]; then
  echo "check_layers.sh: the layers do not hold (layers: ${layers[*]})" >&2
  exit 1
fi
echo "check_layers.sh: no include runs up (layers: ${layers[*]})"
