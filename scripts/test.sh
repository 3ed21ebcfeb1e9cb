#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite offscreen:
#   1. the release build and every test;
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. each libFuzzer target for a bounded time (DORVEL_FUZZ_SECONDS, default 30).
# DORVEL_TEST_STAGES picks stages, e.g. DORVEL_TEST_STAGES=release for a quick run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
stages=${DORVEL_TEST_STAGES:-release asan fuzz}
jobs=$(nproc)
"$top/scripts/install-deps.sh"
cd "$top"
export QT_QPA_PLATFORM=offscreen

for stage in $stages; do
  echo "=== $stage ==="
  case $stage in
    release)
      cmake --preset default
      cmake --build --preset default --parallel "$jobs"
      ctest --preset default --parallel "$jobs"
      ;;
    asan)
      # The asan presets set ASAN_OPTIONS and UBSAN_OPTIONS for the build (which
      # runs the month pictures tool) and the tests. Qt and fontconfig keep caches
      # for the life of the process; leak reports of them at exit are noise, so
      # leak checking is off and everything else is fatal. The Chromium inside Qt
      # WebEngine frees some objects through a base type (new-delete-type-mismatch
      # in its own code), so that one check is off too.
      cmake --preset asan
      cmake --build --preset asan --parallel "$jobs"
      ctest --preset asan --parallel "$jobs"
      ;;
    fuzz)
      cmake --preset fuzz -DDORVEL_FUZZ_SECONDS="${DORVEL_FUZZ_SECONDS:-30}"
      cmake --build --preset fuzz --parallel "$jobs"
      ctest --preset fuzz --parallel "$jobs"
      ;;
    *)
      echo "unknown test stage: $stage" >&2
      exit 2
      ;;
  esac
done
