#!/bin/sh
# Fails when a symbol is defined by more than one of the static libraries
# given, and names each such symbol with the libraries that define it.
# Weak definitions (inline functions kept out of line, template
# instances) are left out: they are the same definition wherever they
# appear, and the linker keeps one of them.
#
#   distinct_symbols.sh NM LIBRARY...
set -eu
nm=$1
shift

defined() {
  "$nm" --defined-only --extern-only "$1" |
    awk 'NF == 3 && $2 !~ /^[VvWwu]$/ { print $3 }' | sort -u
}

twice=$(for library in "$@"; do defined "$library"; done | sort | uniq -d)
[ -z "$twice" ] && exit 0
for symbol in $twice; do
  where=
  for library in "$@"; do
    defined "$library" | grep -qx -- "$symbol" && where="$where $(basename "$library")"
  done
  name=$(printf '%s\n' "$symbol" | c++filt 2>/dev/null || printf '%s\n' "$symbol")
  echo "defined in more than one library: $name:$where"
done
exit 1
