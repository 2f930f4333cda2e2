#!/usr/bin/env bash
# Installs what is missing, checks that includes run one way, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-deps.sh
# The lines this change touches follow .clang-format (fails fast, before the long build).
bash scripts/check-format.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSVAR_SANITIZE=ON -DTESSVAR_WERROR=ON -DBUILD_TESTING=ON
cmake --build build-test --parallel "$(nproc)"
# The real Mermaid parser and mxGraph's codec, pinned by tests/conformance/package-lock.json, need
# Node.js 20 or later.
if [ -f tests/conformance/package-lock.json ] && command -v node >/dev/null &&
   [ "$(node -p 'process.versions.node.split(".")[0]')" -ge 20 ]; then
  (cd tests/conformance && npm ci --no-audit --no-fund --loglevel=error)
fi
ctest --test-dir build-test --output-on-failure --parallel "$(nproc)"
bash scripts/fuzz.sh
