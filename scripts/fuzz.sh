#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build-fuzz/ and runs each for SECONDS seconds,
# starting from its seed corpus in fuzz/corpus/<target>/ (and its dictionary fuzz/<target>.dict). Fails on the first crash, leak, timeout
# or memory blow-up; the input that caused it is left in build-fuzz/artifacts/.
# Usage: scripts/fuzz.sh SECONDS [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [target...]}
shift
build=build-fuzz

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORANT_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORANT_BUILD_FUZZ=ON -DVELMORANT_BUILD_TESTS=OFF -DVELMORANT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for folder in fuzz/corpus/*/; do
    targets+=("$(basename "$folder")")
  done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  # New inputs go to a scratch folder; the seeds in the repository stay as they are.
  found="$build/corpus/$target"
  mkdir -p "$found"
  options=()
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  echo "== fuzz_$target: $seconds s"
  "$build/fuzz/fuzz_$target" "$found" "fuzz/corpus/$target" "${options[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 2>"$build/fuzz_$target.log" || {
    tail -60 "$build/fuzz_$target.log" >&2
    echo "fuzz.sh: fuzz_$target failed; the input is in $build/artifacts/" >&2
    exit 1
  }
  grep -E "^(#[0-9]+ *DONE|stat::number_of_executed_units)" "$build/fuzz_$target.log" || true
done
echo "fuzz.sh: no crash"
