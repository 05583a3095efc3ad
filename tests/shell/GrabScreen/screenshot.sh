#!/bin/sh
# Starts the program under a virtual X display with a fresh user folder,
# waits past the splash, saves a picture of the screen and checks that the
# program compiled its language file into the user folder.
set -eu
quirn=$1 grab=$2 out=$3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export QUIRN_HOME="$home"
export ASAN_OPTIONS=detect_leaks=0
rm -f "$out"
xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  QT_QPA_PLATFORM=xcb "$0" & pid=$!
  QT_QPA_PLATFORM=xcb "$1" "$2" 6000 && rc=0 || rc=$?
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit $rc' "$quirn" "$grab" "$out"
test -s "$out"
test -s "$home/QUIRN.lang"
echo "screenshot: $out"
