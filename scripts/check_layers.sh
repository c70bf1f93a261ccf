#!/usr/bin/env bash
# Fails when a folder includes a header of a folder above it. The folders and their order are the
# layer list of the README's layout section; a suite under tests/<folder>/ keeps its folder's place.
# Every #include "<folder>/..." line of every .h and .cpp counts, so a use of a header alone (an
# inline function, a template, a constant) is caught as well as one the linker would refuse.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t layers < <(sed -nE 's/^[0-9]+\. `([a-z_]+)\/`.*/\1/p' README.md)
if [ ${#layers[@]} -lt 2 ]; then
  echo "check_layers.sh: no layer list found in README.md" >&2
  exit 1
fi
declare -A rank
for i in "${!layers[@]}"; do
  rank[${layers[$i]}]=$i
done

failed=0
for folder in "${layers[@]}"; do
  if [ ! -d "$folder" ]; then
    echo "check_layers.sh: README.md names $folder/, which does not exist" >&2
    failed=1
    continue
  fi
  for dir in "$folder" "tests/$folder"; do
    [ -d "$dir" ] || continue
    while IFS= read -r hit; do
      # hit: file:line:#include "other/header.h"
      other=$(sed -E 's/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_]+)\/.*/\1/' <<<"$hit")
      [ -n "${rank[$other]+set}" ] || continue
      if [ "${rank[$other]}" -gt "${rank[$folder]}" ]; then
        echo "${hit%%:#*}: $folder/ includes a header of $other/, a layer above it" >&2
        failed=1
      fi
    done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$dir" |
      sed -E 's/^([^:]*:[0-9]+:)[[:space:]]*/\1/')
  done
done

# The bottom layer links Qt Core alone: a window header named with its module (<QtWidgets/QWidget>)
# would still be found through Qt's common include folder, so it is caught here.
bottom=${layers[0]}
for dir in "$bottom" "tests/$bottom"; do
  [ -d "$dir" ] || continue
  while IFS= read -r hit; do
    echo "${hit%%:#*}: $bottom/ includes a window module of Qt" >&2
    failed=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Qt(Gui|Widgets|Pdf|PdfWidgets|PrintSupport|Svg|OpenGL)/' "$dir" |
    sed -E 's/^([^:]*:[0-9]+:)[[:space:]]*/\1/')
done

if [ "$failed" -ne 0 ]; then
  echo "check_layers.sh: the layers do not hold (layers: ${layers[*]})" >&2
  exit 1
fi
echo "check_layers.sh: no include runs up (layers: ${layers[*]})"
