#!/usr/bin/env bash
# A text copied in Codalune is still on the X clipboard after the program has ended, where a
# clipboard manager runs: at its end the program hands the clipboard to the manager (on X11 the
# application object's teardown does that). The manager here keeps only what is handed over, so
# the check fails when the handover does not happen. Skipped, with a message, where the manager
# cannot run.
#
#   clipboard_handover.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"
skip=77

if ! /usr/bin/python3 -c 'import Xlib' 2>/dev/null; then
    echo "skipped: the clipboard manager of this test needs python3-xlib"
    exit $skip
fi

work=$(mktemp -d)
pid=""
manager=""
finish() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$manager" ] && kill "$manager" 2>/dev/null
    xs_stop
    rm -rf "$work"
}
trap finish EXIT

xs_start || exit 1
export HOME="$work/home" XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$work/notebook/files"
printf '[Group]\r\nNote = Note\r\n' >"$work/notebook/codalune.cdl"
# A manager that keeps a text only when it is handed over, never by reading the clipboard itself.
/usr/bin/python3 "$here/clipboard_manager.py" >"$work/manager.log" 2>&1 &
manager=$!
for i in $(seq 50); do grep -q ready "$work/manager.log" && break; sleep 0.1; done
if ! grep -q ready "$work/manager.log"; then
    echo "skipped: the clipboard manager does not run here:"
    sed 's/^/  /' "$work/manager.log"
    exit $skip
fi

clipboard() { xclip -o -selection clipboard 2>/dev/null; }

# copy_in_program TEXT: starts the program in a notebook whose one record holds TEXT, opens the
# record (the editor takes text only with a record open) and copies its text with Ctrl+A,
# Ctrl+C. Sets $pid and $main.
copy_in_program() {
    printf '%s' "$1" >"$work/notebook/files/Note.txt"
    (cd "$work/notebook" && exec "$program") >>"$work/program.log" 2>&1 &
    pid=$!
    xs_wait_main || { echo "FAIL: MainWindow did not appear" >&2; exit 1; }
    main=$XS_MAIN
    sleep 0.5
    xs_click "$main" 60 62 # the record's row
    sleep 0.3
    xs_click "$main" 600 300
    sleep 0.3
    xdotool key --clearmodifiers ctrl+a ctrl+c
    sleep 0.5
}

failures=0
text="Handover $$"
printf 'old' | xclip -selection clipboard 2>/dev/null
copy_in_program "$text"
if [ "$(clipboard)" != "$text" ]; then
    echo "FAIL: the program did not put the text on the clipboard ($(clipboard))" >&2
    exit 1
fi
xs_close "$main"
for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the program is still running" >&2
    failures=$((failures + 1))
else
    wait "$pid"
    code=$?
    [ "$code" -eq 0 ] || { echo "FAIL: exit code $code" >&2; failures=$((failures + 1)); }
fi
pid=""
sleep 0.5
after=$(clipboard)
if [ "$after" = "$text" ]; then
    echo "ok: the copied text is on the clipboard after the program ended"
else
    echo "FAIL: after the program ended the clipboard holds \"$after\", not \"$text\"" >&2
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
