#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the decoder and analysis libraries static and shared into temporary trees and
# builds, against each, the C++ consumers (find_package, no C++ standard set) and the C
# consumers (pkg-config, compiled as C99); each must print what it is expected to. Nothing
# outside the trees changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tests/consumer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for kind in static shared; do
  shared=$([ $kind = shared ] && echo ON || echo OFF)
  prefix=$work/$kind/usr
  cmake -S "$root" -B "$work/$kind/build" -DKIRO_TESTS=OFF -DBUILD_SHARED_LIBS=$shared > /dev/null
  cmake --build "$work/$kind/build" --parallel > /dev/null
  cmake --install "$work/$kind/build" --prefix "$prefix" > /dev/null
  unexpected=$(cd "$prefix" && find include -type f | grep -v '^include/kiro/[a-z_]*\.h$' || true)
  [ -z "$unexpected" ] || { echo "$kind: installed beyond include/kiro/*.h: $unexpected"; exit 1; }

  cmake -S "$here" -B "$work/$kind/consumer" -DCMAKE_PREFIX_PATH="$prefix" > /dev/null
  cmake --build "$work/$kind/consumer" > /dev/null
  libdir=$(dirname "$(find "$prefix" -name 'kiro.pc')")/..
  static_flag=$([ $kind = static ] && echo --static || true)
  cc -std=c99 -Wall -Wextra -Wpedantic -Werror "$here/consumer.c" -o "$work/$kind/c_consumer" \
    $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config $static_flag --cflags --libs kiro)
  cc -std=c99 -Wall -Wextra -Wpedantic -Werror "$here/analysis_consumer.c" \
    -o "$work/$kind/c_analysis_consumer" \
    $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config $static_flag --cflags --libs kiro-analysis)
  for program in consumer/consumer c_consumer consumer/analysis_consumer c_analysis_consumer; do
    expected=$here/expected_output.txt
    case $program in *analysis*) expected=$here/expected_analysis.txt ;; esac
    LD_LIBRARY_PATH="$libdir" "$work/$kind/$program" > "$work/out"
    diff -u "$expected" "$work/out" || { echo "$kind $program differs"; exit 1; }
    echo "$kind: $program gives what it should"
  done
  if [ $kind = shared ]; then
    ldd "$work/shared/c_consumer" | grep -q 'libkiro-decoder.so.1 ' ||
      { echo "the C consumer does not use libkiro-decoder.so.1"; exit 1; }
    ldd "$work/shared/c_analysis_consumer" | grep -q 'libkiro-analysis.so.1 ' ||
      { echo "the C analysis consumer does not use libkiro-analysis.so.1"; exit 1; }
    for library in decoder analysis; do
      exported=$(nm -D --defined-only "$libdir/libkiro-$library.so.1" | awk '{print $3}' |
        c++filt | sed 's/(.*//' | grep -v -x -F -f "$here/exported_names.txt" || true)
      [ -z "$exported" ] || { echo "libkiro-$library exports beyond the API:"; echo "$exported"; exit 1; }
      echo "shared: libkiro-$library.so.1 exports the API only"
    done
  fi
done
