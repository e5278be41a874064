#!/usr/bin/env bash
# Snippets in and out of a real window: a folder of files dropped on the record list through XDND
# by another X client (as a file manager drags it), the group exported to HTML and to PDF through
# the menus, and the open record copied as HTML and read back from the X clipboard.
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
cp1251() { iconv -f UTF-8 -t WINDOWS-1251; }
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

click() { xs_click "$main" "$1" "$2" "${3:-1}"; }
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
cd "$nb"
export XDG_RUNTIME_DIR="$work"
export XDG_CONFIG_HOME="$work/config"

"$program" >"$work/program.log" 2>&1 &
pid=$!
xs_wait_main || { fail "MainWindow did not appear"; exit 1; }
main=$XS_MAIN
sleep 0.5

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
# The row of Окно, wherever the import put it: each row opened and its text looked at.
row=-1
for i in 0 1 2 3 4; do
    click 60 $((45 + 17 * i))
    click 600 300
    keys ctrl+a ctrl+c
    if xclip -o -selection clipboard 2>/dev/null | grep -q '^OpenWindow'; then row=$i; break; fi
done
check "the record Окно is open, its text selected" [ "$row" -ge 0 ]
menu $edit_menu 6 # Отменить, Повторить, Вырезать, Копировать, Вставить, Копировать как HTML
html=$(xclip -o -selection clipboard -t text/html 2>/dev/null)
check "the clipboard offers text/html" bash -c "xclip -o -selection clipboard -t TARGETS | grep -qx text/html"
check "in the editor's colours" grep -q '<span style="color:#fb5702">OpenWindow</span>' <<<"$html"
check "the Cyrillic string in its colour" grep -q '<span style="color:#1d6fc4">' <<<"$html"
check "beside the plain text" bash -c "xclip -o -selection clipboard | grep -qx 'OpenWindow(0, 10, 20, 300, 200, \"Окно\")'"

begin "the program ends with exit code 0"
xs_close "$main"
for _ in $(seq 50); do alive || break; sleep 0.1; done
if alive; then
    answer_box Escape
    for _ in $(seq 30); do alive || break; sleep 0.1; done
fi
code=1
if alive; then fail "the program is still running"; else wait "$pid"; code=$?; fi
pid=""
check "the exit code is 0 ($code)" [ "$code" -eq 0 ]

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
