#!/usr/bin/env bash
# Snippets in and out of a real window: a folder of files dropped on the record list through XDND
# by another X client (as a file manager drags it), the group exported to HTML and to PDF through
# the menus, the open record copied as HTML and read back from the X clipboard, a record dragged
# out onto another client's window (its .pb file the very bytes imported) and onto a group's name
# in the group box's list (moved there, still open), and a text dropped by another client made a
# record once its name is confirmed.
#
#   transfer.sh PROGRAM       (a temporary notebook is made for the run; nothing else is touched)
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"

. "$here/steps.sh"
xs_frame

nb="$work/notebook"
mkdir -p "$nb/files"
printf '[Код]\r\nПауза = Пауза\r\n[Графика]\r\nСпрайт = Спрайт\r\n' | cp1251 >"$nb/codalune.cdl"
printf 'Delay(500)\r\n' | cp1251 >"$nb/files/Пауза.txt"
printf 'LoadSprite(1, "sky.png")\r\n' | cp1251 >"$nb/files/Спрайт.txt"

# The folder a file manager drags: UTF-8 with its mark, UTF-8 with bare LF, Windows-1251 in a
# subfolder, and a file the import does not take.
snippets="$work/Сниппеты"
mkdir -p "$snippets/Окна"
printf '\xEF\xBB\xBFOpenWindow(0, 10, 20, 300, 200, "Окно")\r\n' >"$snippets/Окно.pb"
printf 'Procedure Рамка()\nEndProcedure\n' >"$snippets/Рамка.pbi"
printf 'If a <> 0 ; «да»\r\nEndIf' | cp1251 >"$snippets/Окна/Проверка.txt"
printf 'not a snippet' >"$snippets/readme.md"

file_is() { # file_is PATH UTF8-TEXT (printf format): exactly that, in Windows-1251
    [ "$(printf "$2" | cp1251 | od -An -tx1 | tr -d ' \n')" = "$(od -An -tx1 <"$1" 2>/dev/null | tr -d ' \n')" ]
}
in_group() { # in_group GROUP LINE: the line stands in that group's section of the index
    iconv -f WINDOWS-1251 -t UTF-8 <"$nb/codalune.cdl" | tr -d '\r' | sed -n "/^\[$1\]\$/,/^\[/p" | grep -qxF "$2"
}

row_of() { # row_of GROUP NAME: the record's row in RecordList while the group is shown
    iconv -f WINDOWS-1251 -t UTF-8 <"$nb/codalune.cdl" | tr -d '\r' | sed -n "/^\[$1\]\$/,/^\[/p" |
        grep -v '^\[' | tac | grep -n "^$2 = " | cut -d: -f1 | awk '{ print $1 - 1 }'
}
click() { xs_click "$main" "$1" "$2" "${3:-1}"; }
name_field() { # NameField's text, through the X clipboard
    click 600 64
    keys ctrl+a ctrl+c
    xclip -o -selection clipboard 2>/dev/null
}
keys() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
answer_box() { xs_answer_box "$pid" "$main" "$1"; }
alive() { kill -0 "$pid" 2>/dev/null; }
# menu X N: the menu of the bar whose title stands at X (window coordinates, the bar's row)
# opened by a click, and its N-th item (separators skipped) chosen with the keyboard.
menu() {
    xdotool windowactivate --sync "$main" 2>/dev/null
    xdotool mousemove --window "$main" "$1" 10 sleep 0.05 click 1
    sleep 0.4
    local i
    for i in $(seq "$2"); do xdotool key Down; done
    keys Return
}
group_menu=180 # Группа
edit_menu=232  # Правка
# save_as TITLE PATH: the file dialog of that title is up; the name typed, Enter.
save_as() {
    local dialog
    dialog=$(xs_wait_window "$1") || return 1
    xdotool windowactivate --sync "$dialog" 2>/dev/null
    sleep 0.4
    keys ctrl+a
    xdotool type --delay 40 "$2"
    sleep 0.3
    keys Return
    for _ in $(seq 50); do [ -s "$2" ] && return 0; sleep 0.1; done
    return 1
}

xs_start || exit 1
start_main

begin "a folder dropped on the record list by another X client through XDND is imported"
# RecordList's client area spans 5..280 x 35..620; the drop is in its empty part.
if /usr/bin/python3 "$here/xdnd_drop.py" "$main" 140 $((400 + ${XS_TOP[$main]})) "$snippets" \
    2>"$work/xdnd.log"; then
    say "ok: the drop was taken"
else
    fail "the drop was not taken: $(cat "$work/xdnd.log")"
fi
check "the summary box is shown and closed" answer_box Return
check "Окно.pb became a record of the shown group" in_group "Код" "Окно = Окно"
check "and Рамка.pbi" in_group "Код" "Рамка = Рамка"
check "and Окна/Проверка.txt" in_group "Код" "Проверка = Проверка"
check "readme.md was left out" bash -c "! iconv -f WINDOWS-1251 -t UTF-8 <'$nb/codalune.cdl' | grep -q readme"
check "UTF-8 with its mark read as Windows-1251" file_is "$nb/files/Окно.txt" 'OpenWindow(0, 10, 20, 300, 200, "Окно")\r\n'
check "bare LF became CR LF" file_is "$nb/files/Рамка.txt" 'Procedure Рамка()\r\nEndProcedure\r\n'
check "Windows-1251 kept byte for byte" cmp -s "$snippets/Окна/Проверка.txt" "$nb/files/Проверка.txt"

begin "the group exported to HTML through Группа → Экспорт…"
menu $group_menu 4 # Новая…, Переименовать…, Удалить, Экспорт…
if save_as "Экспорт" "$work/Код.html"; then
    check "the page names every record" bash -c "grep -q 'Пауза' '$work/Код.html' && grep -q 'Рамка' '$work/Код.html' && grep -q 'Проверка' '$work/Код.html'"
    check "in the editor's colours" grep -q 'color:#fb5702">OpenWindow' "$work/Код.html"
    check "with a table of contents" grep -qi 'href="#' "$work/Код.html"
else
    fail "no HTML file was written"
fi

begin "the group exported to PDF through the same menu, the name's suffix choosing the format"
menu $group_menu 4
if save_as "Экспорт" "$work/Код.pdf"; then
    check "it is a PDF" bash -c "head -c 5 '$work/Код.pdf' | grep -q '%PDF-'"
    pdftotext -layout "$work/Код.pdf" "$work/Код.pdf.txt" 2>/dev/null
    check "its text holds the records" bash -c "grep -q 'OpenWindow(0, 10, 20, 300, 200, \"Окно\")' '$work/Код.pdf.txt' && grep -q 'Procedure Рамка()' '$work/Код.pdf.txt'"
    check "no HTML file beside it" [ ! -e "$work/Код.pdf.html" ]
else
    fail "no PDF file was written"
fi

begin "Правка → Копировать как HTML puts text/html on the X clipboard"
# RecordList shows the group's records last key first.
row=$(row_of "Код" "Окно")
click 60 $((62 + 17 * row))
click 600 300
keys ctrl+a
check "Окно has a row (${row:-none})" [ -n "$row" ]
menu $edit_menu 6 # Отменить, Повторить, Вырезать, Копировать, Вставить, Копировать как HTML
html=$(xclip -o -selection clipboard -t text/html 2>/dev/null)
check "the clipboard offers text/html" bash -c "xclip -o -selection clipboard -t TARGETS | grep -qx text/html"
check "in the editor's colours" grep -q '<span style="color:#fb5702">OpenWindow</span>' <<<"$html"
check "the Cyrillic string in its colour" grep -q '<span style="color:#1d6fc4">' <<<"$html"
check "beside the plain text" bash -c "xclip -o -selection clipboard | grep -qx 'OpenWindow(0, 10, 20, 300, 200, \"Окно\")'"

# --- drags from the record list --------------------------------------------------------------
top=${XS_TOP[$main]}
# drag_from ROW: the button held on that row of RecordList and the pointer moved off it.
drag_from() {
    xdotool mousemove --window "$main" 60 $((62 + 17 * $1 + top)) mousedown 1
    sleep 0.3
    local y
    for y in 6 12 18 24 30; do
        xdotool mousemove --window "$main" 100 $((62 + 17 * $1 - y + top))
        sleep 0.05
    done
}

begin "Окно dragged out onto another program's window arrives there as the .pb file it was imported from"
/usr/bin/python3 "$here/xdnd_target.py" 100 880 400 120 "$work/dropped.txt" 2>"$work/target.log" &
target_pid=$!
if xs_wait_window "xdnd target" >/dev/null; then
    sleep 0.5
    drag_from "$row"
    # Below MainWindow, onto the other window.
    for y in 400 600 800 900 950 960; do
        xdotool mousemove 300 $y
        sleep 0.1
    done
    sleep 0.3
    xdotool mouseup 1
    for _ in $(seq 50); do kill -0 "$target_pid" 2>/dev/null || break; sleep 0.1; done
    wait "$target_pid"
    check "the window took the drop" [ $? -eq 0 ]
    dropped=$(cat "$work/dropped.txt" 2>/dev/null)
    check "one file, Окно.pb (${dropped:-none})" [ "$(basename "${dropped:-none}")" = "Окно.pb" ]
    check "byte for byte the file imported (UTF-8 with its mark, CR LF)" cmp -s "$dropped" "$snippets/Окно.pb"
else
    fail "the target window did not appear"
    kill "$target_pid" 2>/dev/null
fi

begin "the record dragged onto another group's name in the group box's list moves there"
if [ -n "$row" ]; then
    drag_from "$row"
    # Up onto the group box (10..30), whose list opens with the group shown over it, then down
    # onto the second group's name.
    for y in 50 40 30 20 25 30 35 40 44; do
        xdotool mousemove --window "$main" 100 $((y + top))
        sleep 0.1
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.8
    check "Окно stands in Графика" in_group "Графика" "Окно = Окно"
    check "and no more in Код" bash -c "! iconv -f WINDOWS-1251 -t UTF-8 <'$nb/codalune.cdl' | tr -d '\r' | sed -n '/^\[Код\]/,/^\[Графика\]/p' | grep -q 'Окно ='"
    check "its body stays" file_is "$nb/files/Окно.txt" 'OpenWindow(0, 10, 20, 300, 200, "Окно")\r\n'
    check "the open record is still Окно" [ "$(name_field)" = "Окно" ]
    check "the window title names no unsaved edits" bash -c "xdotool getwindowname '$main' | grep -vq '^[*]'"
fi

begin "a text dropped on the record list by another X client becomes a record once named"
if /usr/bin/python3 "$here/xdnd_drop.py" "$main" 140 $((400 + top)) --text \
    "$(printf 'Procedure Таймер()\nEndProcedure\n')" 2>"$work/xdnd.log"; then
    say "ok: the drop was taken"
else
    fail "the drop was not taken: $(cat "$work/xdnd.log")"
fi
namer=$(xs_wait_window "Набери новое имя записи") || fail "the new-record dialog did not appear"
if [ -n "${namer:-}" ]; then
    xdotool windowactivate --sync "$namer" 2>/dev/null
    sleep 0.3
    keys ctrl+c # the proposed name, selected
    check "the first line is proposed as the name" [ "$(xclip -o -selection clipboard 2>/dev/null)" = "Procedure Таймер()" ]
    xdotool type --delay 120 "Таймер" # replaces the selection
    sleep 0.3
    keys Return
    check "the save is confirmed" answer_box Return
    check "Таймер stands in Код" in_group "Код" "Таймер = Таймер"
    check "its body is the text, CR LF, in Windows-1251" file_is "$nb/files/Таймер.txt" 'Procedure Таймер()\r\nEndProcedure\r\n'
    check "and it is open" [ "$(name_field)" = "Таймер" ]
fi

begin "the program ends with exit code 0"
xs_close "$main"
program_ends Escape

verdict
