#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs the whole test suite.
# Any finding fails its suite; only leaks inside Qt's own libraries are let through (scripts/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The build runs the sample-package writer, so the options above hold for it too.
scripts/setup.sh build-asan -DVELMORANT_SANITIZE=ON -DVELMORANT_BUILD_BENCH=OFF
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --timeout 900
