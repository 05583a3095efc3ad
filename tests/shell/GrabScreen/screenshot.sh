#!/bin/sh
# Starts the program under a virtual X display with a fresh user folder,
# waits past the splash (and, with a project, until the project shows in
# its window) as the program's log tells it, saves a picture of the screen
# once it has settled and checks that the program compiled its language
# file into the user folder. With a sample project maker as fourth argument
# the program opens the sample project.
set -eu
quirn=$1 grab=$2 out=$3 maker=${4:-}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export QUIRN_HOME="$home"
export ASAN_OPTIONS=detect_leaks=0
rm -f "$out"
project=
if [ -n "$maker" ]; then
  mkdir -p "$home/sample"
  "$maker" "$home/sample/sample.vpr" >/dev/null
  project="$home/sample/sample.vpr"
fi
xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  if [ -n "$3" ]; then QT_QPA_PLATFORM=xcb "$0" "$3" & else QT_QPA_PLATFORM=xcb "$0" & fi
  pid=$!
  # A loaded machine can take far longer than the splash; wait for the
  # log: the language is applied once the splash has closed, and a project
  # shows once its tree has its first item selected.
  past="MainForm->RefreshOpenedFile()"
  if [ -n "$3" ]; then past="MDIChild->TreeViewChange()"; fi
  tries=0
  until grep -qF "$past" "$QUIRN_HOME/QUIRN.log" 2>/dev/null || [ $tries -ge 120 ]; do
    sleep 0.5; tries=$((tries + 1))
  done
  QT_QPA_PLATFORM=xcb "$1" "$2" && rc=0 || rc=$?
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit $rc' "$quirn" "$grab" "$out" "$project"
test -s "$out"
test -s "$home/QUIRN.lang"
if [ -n "$project" ]; then
  # The project loaded: its root was selected in the tree.
  grep -q "OpenFile(): $project" "$home/QUIRN.log"
  grep -q "MDIChild->TreeViewChange()" "$home/QUIRN.log"
fi
echo "screenshot: $out"
