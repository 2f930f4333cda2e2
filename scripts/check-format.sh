#!/usr/bin/env bash
# Checks that the C++ lines a change adds or edits follow .clang-format. The change is what differs
# from the merge base with origin/main (or main; else HEAD~1), working tree included; lines the
# change leaves alone are not judged, so older code is reformatted only when it is edited.
# Prints the needed reformatting and fails when there is any; `git clang-format <base>` applies it.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-format: not a git checkout, nothing to compare"
  exit 0
fi
binary=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$binary" ] || ! git clang-format -h >/dev/null 2>&1; then
  echo "check-format: clang-format and git-clang-format are needed (Debian package clang-format-14)" >&2
  exit 1
fi

base=""
for branch in origin/main main; do
  if git rev-parse --verify -q "$branch" >/dev/null; then
    base=$(git merge-base HEAD "$branch")
    break
  fi
done
if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
  base=$(git rev-parse --verify -q HEAD~1 || true)
fi
if [ -z "$base" ]; then
  echo "check-format: no earlier commit to compare with"
  exit 0
fi

# git-clang-format 14 exits with 0 either way: the reformatting it prints is the verdict.
out=$(git clang-format --quiet --diff --binary "$binary" --extensions cpp,h,hpp,cc "$base" -- src tests bench fuzz tools)
if [ -n "$out" ]; then
  echo "check-format: these changed lines do not follow .clang-format (fix: git clang-format $base):" >&2
  echo "$out" >&2
  exit 1
fi
echo "check-format: the changed lines follow .clang-format"
