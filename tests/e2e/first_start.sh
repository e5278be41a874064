#!/usr/bin/env bash
# The installed program started as from the desktop's menu on a fresh account: HOME is an empty
# folder and the working directory is "/". It offers to make a notebook in ~/Codalune; Enter
# takes the default answer, which makes it. A record is made with Ctrl+N, typed and saved with
# Ctrl+S, and the files hold exactly that; the title's "*" comes and goes with the edits. The
# window manager makes the window larger and the editor grows with it. The next start opens the
# same notebook without asking, at the size the window had.
#
#   first_start.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"

. "$here/steps.sh"
xs_frame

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
cp1251_hex() { printf "$1" | iconv -f UTF-8 -t WINDOWS-1251 | od -An -tx1 | tr -d ' \n'; }
file_is() { [ "$(cp1251_hex "$2")" = "$(od -An -tx1 <"$1" 2>/dev/null | tr -d ' \n')" ]; }
title() { xdotool getwindowname "$main" 2>/dev/null; }
# white SHOT: the pixels of the screenshot that are white (the editor's page)
white() {
    convert "$1" -alpha off -fill black +opaque white -fill white -opaque white \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
size_of() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | tr '\n' ' '; }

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
xs_wait_main || { fail "MainWindow did not appear"; exit 1; }
main=$XS_MAIN
check "codalune.cdl holds the one group, Windows-1251, CR LF" file_is "$notebook/codalune.cdl" '[Мои записи]\r\n'
check "files/ is there and empty" bash -c "[ -d '$notebook/files' ] && [ -z \"\$(ls -A '$notebook/files')\" ]"
check "the working directory is the notebook" [ "$(readlink "/proc/$pid/cwd")" = "$notebook" ]
check "the title names the notebook ($(title))" [ "$(title)" = "Codalune — Codalune" ]

echo "a record: Ctrl+N, typed, saved with Ctrl+S"
xdotool windowactivate --sync "$main" 2>/dev/null
sleep 0.3
xdotool key --clearmodifiers ctrl+n
dialog=$(xs_wait_window "Набери новое имя записи") || { fail "Ctrl+N brought no dialog"; exit 1; }
sleep 0.5
xs_click "$dialog" 200 20
xdotool type --delay 120 "Первая"
sleep 0.3
sleep 0.5 && xdotool key --clearmodifiers Return # Enter confirms, once typing is done
sleep 0.5
check "codalune.cdl holds the new record" file_is "$notebook/codalune.cdl" '[Мои записи]\r\nПервая = Первая\r\n'
xs_click "$main" 60 62 # its row
sleep 0.3
check "opening it made its empty body file" file_is "$notebook/files/Первая.txt" ''
xs_click "$main" 600 300
xdotool type --delay 100 "Beep(1) ; Проба"
sleep 0.4
check "unsaved edits: * before the title ($(title))" [ "$(title)" = "*Codalune — Codalune" ]
xdotool key --clearmodifiers ctrl+s
saved=$(xs_wait_window Ok) || fail "no confirmation after Ctrl+S"
if [ -n "${saved:-}" ]; then
    xdotool windowactivate --sync "$saved" 2>/dev/null
    sleep 0.3
    xdotool key --clearmodifiers Return
    sleep 0.4
fi
check "files/Первая.txt holds the text, Windows-1251, CR LF" file_is "$notebook/files/Первая.txt" 'Beep(1) ; Проба\r\n'
check "saved: no * ($(title))" [ "$(title)" = "Codalune — Codalune" ]

echo "the window manager makes the window larger"
xdotool mousemove --window "$main" 10 300 # away from the editor's caret line
sleep 0.3
xs_shot "$main" "$work/small.png"
xdotool windowsize "$main" 1200 900
sleep 0.8
check "the window is 1200 x 900 ($(size_of "$main"))" [ "$(size_of "$main")" = "1200 900 " ]
xs_shot "$main" "$work/large.png"
small=$(white "$work/small.png")
large=$(white "$work/large.png")
# The editor's page grows by 260 columns and 255 - bar rows: far more than 100000 pixels.
check "the editor grew ($small -> $large white pixels)" [ "$large" -gt $((small + 100000)) ]
# The client area is 900 rows less the menu bar and the status line under it (as tall as the bar).
corner=$(convert "$work/large.png" -crop "1x1+1150+$((900 - 2 * XS_BAR - 80))" -format '%[pixel:p{0,0}]' info:)
check "the editor reaches near the bottom right corner ($corner)" bash -c "[[ '$corner' =~ ^(white|s?rgba?\(255,255,255) ]]"
stop_program "$main"

echo "second start: the same notebook, no question, the size it had"
start_program
xs_wait_main || { fail "MainWindow did not appear"; exit 1; }
main=$XS_MAIN
check "no question this time" bash -c "! xdotool search --onlyvisible --name '^$question\$' >/dev/null 2>&1"
check "the working directory is the notebook" [ "$(readlink "/proc/$pid/cwd")" = "$notebook" ]
check "the title names the notebook ($(title))" [ "$(title)" = "Codalune — Codalune" ]
check "the window is 1200 x 900 again ($(size_of "$main"))" [ "$(size_of "$main")" = "1200 900 " ]
stop_program "$main"

verdict
