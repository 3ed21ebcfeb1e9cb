#!/usr/bin/env bash
# Every project header is included by one spelling: its path from the top of the
# source tree ("lunar/lunar_core.h"), inside its own folder too. Only the helpers
# of a test, benchmark or fuzzer folder, which belong to no library, are included
# by their bare name from beside them.
#
# usage: include_spelling_test.sh SOURCE_TOP
set -euo pipefail
cd "$1"
fail=0
while IFS= read -r file; do
  dir=$(dirname "${file#./}")
  while IFS= read -r name; do
    case $name in
      *.moc) continue ;;
      */*) [ -f "$name" ] && continue ;;
      *) case $dir in tests/* | bench/* | fuzz) [ -f "$dir/$name" ] && continue ;; esac ;;
    esac
    echo "${file#./}: #include \"$name\""
    fail=1
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . \( -path './.*' -o -path './build*' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
if [ $fail = 0 ]; then echo "every include spelled from the top"; fi
exit $fail
