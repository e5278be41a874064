#!/usr/bin/env bash
# Builds Codalune and starts it on a notebook.
#
# The notebook is a working folder (CODALUNE_NOTEBOOK, default ~/Codalune) holding codalune.cdl
# and files/. The first time, the sample notebook is copied there; a folder that already exists
# is used as it is and never overwritten.
#
# With a display, the program simply runs. Without one, it runs in Xvfb: a record is opened, a
# screenshot of the main window is written (CODALUNE_SCREENSHOT, default build/codalune.png), and
# the program is closed through its close box.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${CODALUNE_BUILD_DIR:-$root/build}
program="$build/src/app/codalune"

notebook=${CODALUNE_NOTEBOOK:-$HOME/Codalune}
if [ ! -e "$notebook" ]; then
    mkdir -p "$(dirname "$notebook")"
    cp -r "$root/resources/notebook" "$notebook"
    echo "codalune: sample notebook copied to $notebook"
fi
cd "$notebook"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR
    XDG_RUNTIME_DIR=$(mktemp -d)
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$program"
fi

shot=${CODALUNE_SCREENSHOT:-$build/codalune.png}
# shellcheck source=scripts/xsession.sh
. "$root/scripts/xsession.sh"
xs_start
trap xs_stop EXIT
"$program" &
pid=$!
xs_wait_main || { echo "codalune: the main window did not appear" >&2; exit 1; }
win=$XS_MAIN
sleep 0.5
# Open the record in RecordList's first row; the next event colours it.
xs_click "$win" 60 62
xdotool mousemove --window "$win" 600 300
sleep 0.5
xs_shot "$win" "$shot"
echo "codalune: screenshot of the main window: $shot"
xs_close "$win"
status=0
wait "$pid" || status=$?
echo "codalune: the program ended with exit code $status"
exit "$status"
