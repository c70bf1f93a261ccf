#!/usr/bin/env bash
# Plants each form of include that scripts/check_layers.sh must refuse in a scratch copy of the tree
# and fails unless the check refuses it with the expected words; the unplanted copy must pass.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git ls-files -co --exclude-standard |
  grep -E '^(README\.md|\.gitignore|scripts/.*|.*\.(h|cpp)|(tests|bench|fuzz)/(.*/)?CMakeLists\.txt)$' |
  while IFS= read -r f; do [ -e "$f" ] && printf '%s\n' "$f"; done |
  tar -cf - -T - | tar -xf - -C "$scratch"
git -C "$scratch" init -q
git -C "$scratch" add -A
git -C "$scratch" -c user.name=selftest -c user.email=selftest@localhost commit -qm tree

suite=$(cd "$scratch" && ls tests/store/tst_*.cpp | head -n 1)
failed=0
# Each case: a name, the shell lines that plant it (run in the scratch copy), words the refusal says.
check() {
  local name=$1 plant=$2 expected=$3 out
  git -C "$scratch" reset -q --hard
  git -C "$scratch" clean -qfd
  (cd "$scratch" && eval "$plant")
  if out=$("$scratch/scripts/check_layers.sh" 2>&1); then
    echo "self-test: NOT refused: $name" >&2
    failed=1
  elif ! grep -qF -- "$expected" <<<"$out"; then
    echo "self-test: refused for another reason: $name" >&2
    echo "$out" >&2
    failed=1
  else
    echo "self-test: refused: $name: $(grep -F -m1 -- "$expected" <<<"$out")"
  fi
}

check "angle brackets from the source root" \
  "echo '#include <store/datamodule.h>' >>adapters/apperror.h" \
  "includes store/datamodule.h of store/, above adapters/"
check "relative to the including file" \
  "echo '#include \"../store/datamodule.h\"' >>adapters/apperror.h" \
  "includes store/datamodule.h of store/, above adapters/"
check "relative two folders up, from a suite" \
  "echo '#include \"../../workspace/frmmain.h\"' >>$suite" \
  "includes workspace/frmmain.h of workspace/, above store/"
check "a detour through another folder" \
  "echo '#include \"platform/../store/datamodule.h\"' >>adapters/apperror.h" \
  "includes store/datamodule.h of store/, above adapters/"
check "the bottom test support" \
  "echo '#include \"store/datamodule.h\"' >>tests/support/adapters/tempfiles.h" \
  "includes store/datamodule.h of store/, above adapters/"
check "test support including support of a layer above" \
  "echo '#include \"tests/support/workspace/mainwindowfixture.h\"' >>tests/support/store/dbrows.h" \
  "includes tests/support/workspace/mainwindowfixture.h of workspace/, above store/"
check "a support file outside the layer folders" \
  "echo 'int extra;' >tests/support/extra.cpp" \
  "tests/support/extra.cpp: no target in tests/ is built from it"
check "a fuzz target that links the adapters alone" \
  "echo '#include \"store/datamodule.h\"' >>fuzz/zip_directory.cpp" \
  "includes store/datamodule.h of store/, above adapters/"
check "a window module of Qt in a fuzz target on the bottom" \
  "echo '#include <QtWidgets/QWidget>' >>fuzz/zip_directory.cpp" \
  "includes a window module of Qt"
check "a benchmark that links the adapters alone" \
  "echo '#include \"workspace/frmmain.h\"' >>bench/bench_zip.cpp" \
  "includes workspace/frmmain.h of workspace/, above adapters/"
check "the product including test support" \
  "echo '#include \"tests/support/adapters/tempfiles.h\"' >>adapters/apperror.h" \
  "the product includes tests/support/adapters/tempfiles.h"
check "a folder of sources the layer list misses" \
  "mkdir extras && echo 'int extra;' >extras/extra.cpp" \
  "extras/: extras/ holds sources but the README's layer list does not name it"
check "a fuzz source no target builds" \
  "echo 'int extra;' >fuzz/extra.cpp" \
  "fuzz/extra.cpp: no target in fuzz/ is built from it"

git -C "$scratch" reset -q --hard
git -C "$scratch" clean -qfd
if ! out=$("$scratch/scripts/check_layers.sh" 2>&1); then
  echo "self-test: the unplanted copy does not pass:" >&2
  echo "$out" >&2
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  echo "check_layers.sh --self-test: failed" >&2
  exit 1
fi
echo "check_layers.sh --self-test: every planted form refused, the unplanted copy passes"
