#!/usr/bin/env bash
# The installed program started as from the desktop's menu on a fresh account: HOME is an empty
# folder and the working directory is "/". It offers to make a notebook in ~/Codalune; Enter
# takes the default answer, which makes it; the next start opens it without asking.
#
#   first_start.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"

work=$(mktemp -d)
failures=0
pid=""
finish() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    xs_stop
    if [ "$failures" -eq 0 ]; then rm -rf "$work"; else echo "kept in $work" >&2; fi
}
trap finish EXIT
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "  ok: $what"; else fail "$what"; fi; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null || { fail "cmake --install"; exit 1; }
program="$work/prefix/bin/codalune"
xs_start || exit 1 # before HOME changes: the window manager keeps its files elsewhere
export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME CODALUNE_NOTEBOOK
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
notebook="$HOME/Codalune"
question="Записная книжка не найдена"

start_program() { (cd / && exec "$program" >>"$work/program.log" 2>&1) & pid=$!; }
stop_program() { # closes MainWindow and waits for the exit code
    xs_close "$1"
    local i
    for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then fail "the program is still running"; return; fi
    wait "$pid"
    check "the exit code is 0" [ "$?" -eq 0 ]
    pid=""
}

echo "first start on an empty home folder: Escape quits"
start_program
box=$(xs_wait_window "$question") || { fail "the question did not appear"; exit 1; }
xdotool windowactivate --sync "$box" 2>/dev/null
sleep 0.3
xdotool key --clearmodifiers Escape
for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    fail "the program is still running"
    exit 1
fi
wait "$pid"
check "the exit code is 0" [ "$?" -eq 0 ]
pid=""
check "nothing was made" [ -z "$(ls -A "$HOME")" ]

echo "again: Enter makes the notebook"
start_program
box=$(xs_wait_window "$question") || { fail "the question did not appear"; exit 1; }
check "nothing is made before the answer" [ -z "$(ls -A "$HOME")" ]
xdotool windowactivate --sync "$box" 2>/dev/null
sleep 0.3
xdotool key --clearmodifiers Return
main=$(xs_wait_window Codalune) || { fail "MainWindow did not appear"; exit 1; }
expected=$(printf '[Мои записи]\r\n' | iconv -f UTF-8 -t WINDOWS-1251 | od -An -tx1 | tr -d ' \n')
actual=$(od -An -tx1 <"$notebook/codalune.cdl" 2>/dev/null | tr -d ' \n')
check "codalune.cdl holds the one group, Windows-1251, CR LF" [ "$expected" = "$actual" ]
check "files/ is there and empty" bash -c "[ -d '$notebook/files' ] && [ -z \"\$(ls -A '$notebook/files')\" ]"
check "the working directory is the notebook" [ "$(readlink "/proc/$pid/cwd")" = "$notebook" ]
stop_program "$main"

echo "second start: the same notebook, no question"
start_program
main=$(xs_wait_window Codalune) || { fail "MainWindow did not appear"; exit 1; }
check "no question this time" bash -c "! xdotool search --onlyvisible --name '^$question\$' >/dev/null 2>&1"
check "the working directory is the notebook" [ "$(readlink "/proc/$pid/cwd")" = "$notebook" ]
stop_program "$main"

[ "$failures" -eq 0 ] && echo "all checks passed" || { echo "$failures check(s) failed" >&2; exit 1; }
