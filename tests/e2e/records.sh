#!/usr/bin/env bash
# Managing records in a real X server, as a user does it: rename by F2, move to another group,
# a new group, delete and restore from the trash, three saves and the first body brought back
# from the versions. Every step checks the notebook's files on disk.
#
#   records.sh PROGRAM        (a temporary notebook is made for the run; nothing else is touched)
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"

. "$here/steps.sh"
xs_frame

nb="$work/notebook"
mkdir -p "$nb/files"
printf '[Мои записи]\r\nПауза = Пауза\r\nОкно = Окно\r\n[Графика]\r\nСпрайт = Спрайт\r\n' |
    cp1251 >"$nb/codalune.cdl"
printf 'Delay(500)\r\n' | cp1251 >"$nb/files/Пауза.txt"
printf 'OpenWindow(0, 10, 20, 300, 200, "Окно")\r\n' | cp1251 >"$nb/files/Окно.txt"

# The index as UTF-8 lines without CR.
index_lines() { iconv -f WINDOWS-1251 -t UTF-8 <"$nb/codalune.cdl" | tr -d '\r'; }
index_has() { index_lines | grep -qxF "$1"; }
# in_group GROUP LINE: the line stands in that group's section.
in_group() { index_lines | sed -n "/^\[$1\]\$/,/^\[/p" | grep -qxF "$2"; }
file_is() { # file_is PATH UTF8-TEXT (printf format): exactly that, in Windows-1251
    [ "$(printf "$2" | cp1251 | od -An -tx1 | tr -d ' \n')" = "$(od -An -tx1 <"$1" 2>/dev/null | tr -d ' \n')" ]
}
# trash_holds UTF8-TEXT: a body in the trash holds exactly that.
trash_holds() {
    local f
    for f in "$nb"/.codalune/trash/*.txt; do
        [ -f "$f" ] && file_is "$f" "$1" && return 0
    done
    return 1
}

click() { xs_click "$main" "$1" "$2" "${3:-1}"; }
keys() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
type_text() { xdotool type --delay 120 "$1"; sleep 0.3; }
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
name_field() {
    click 600 64
    keys ctrl+a ctrl+c
    clipboard
}
# A window of the program other than MainWindow, by title.
window() { xs_wait_window "$1"; }
answer_box() { xs_answer_box "$pid" "$main" "$1"; } # its message box is up: answer with a key
# record_menu N: the record list's menu, by a right click on the first row, and its N-th item
# (separators skipped) chosen with the keyboard; "sub" as a second argument opens the submenu
# there and takes its first item.
record_menu() {
    click 60 62 3
    sleep 0.4
    local i
    for i in $(seq "$1"); do xdotool key Down; done
    if [ "${2:-}" = sub ]; then xdotool key Right; sleep 0.3; fi
    keys Return
}
alive() { kill -0 "$pid" 2>/dev/null; }

xs_start || exit 1
cd "$nb"
export XDG_RUNTIME_DIR="$work"
export XDG_CONFIG_HOME="$work/config"

"$program" >"$work/program.log" 2>&1 &
pid=$!
# MainWindow is titled "Codalune", or by its notebook where xsession.sh finds it so.
if declare -f xs_wait_main >/dev/null; then
    xs_wait_main || { fail "MainWindow did not appear"; exit 1; }
    main=$XS_MAIN
else
    main=$(xs_wait_window Codalune) || { fail "MainWindow did not appear"; exit 1; }
fi
sleep 0.5

begin "F2 renames the selected record: key and body file, and the open record follows"
click 60 62
check "Окно is open" [ "$(name_field)" = "Окно" ]
click 60 62
keys F2
dialog=$(window "Новое имя записи") || fail "the rename window did not appear"
if [ -n "${dialog:-}" ]; then
    sleep 0.4
    type_text "Рамка" # the old name is selected in the field: typing replaces it
    sleep 0.5 && xdotool key --clearmodifiers Return # Enter confirms, once typing is done
    sleep 0.4
    check "codalune.cdl names Рамка in place of Окно" in_group "Мои записи" "Рамка = Рамка"
    check "no key Окно any more" bash -c "! iconv -f WINDOWS-1251 -t UTF-8 <'$nb/codalune.cdl' | grep -q 'Окно ='"
    check "the body file took the new name" file_is "$nb/files/Рамка.txt" 'OpenWindow(0, 10, 20, 300, 200, "Окно")\r\n'
    check "the old body file is gone" [ ! -e "$nb/files/Окно.txt" ]
    check "the open record is Рамка now" [ "$(name_field)" = "Рамка" ]
fi

begin "the record menu moves a record to another group"
record_menu 3
mover=$(window "Переместить в группу") || fail "the move window did not appear"
if [ -n "${mover:-}" ]; then
    sleep 0.4
    xdotool key --clearmodifiers Return # Enter moves to the group selected, the first
    sleep 0.4
    check "Рамка stands in Графика" in_group "Графика" "Рамка = Рамка"
    check "and not in Мои записи" bash -c "! iconv -f WINDOWS-1251 -t UTF-8 <'$nb/codalune.cdl' | tr -d '\r' | sed -n '/^\[Мои записи\]/,/^\[Графика\]/p' | grep -q Рамка"
    check "its body stays" file_is "$nb/files/Рамка.txt" 'OpenWindow(0, 10, 20, 300, 200, "Окно")\r\n'
fi

begin "a new group"
record_menu 7 sub
namer=$(window "Имя новой группы") || fail "the group window did not appear"
if [ -n "${namer:-}" ]; then
    sleep 0.4
    type_text "Проекты"
    sleep 0.5 && xdotool key --clearmodifiers Return # Enter confirms, once typing is done
    sleep 0.4
    check "codalune.cdl ends with the group [Проекты]" [ "$(index_lines | tail -n 1)" = "[Проекты]" ]
    check "the other groups stay" in_group "Графика" "Спрайт = Спрайт"
fi

begin "a deleted record goes to the trash and comes back from it"
click 100 20
keys Home Return
click 60 62
check "Пауза is open" [ "$(name_field)" = "Пауза" ]
click 405 620
sleep 0.4
check "its key is gone" bash -c "! iconv -f WINDOWS-1251 -t UTF-8 <'$nb/codalune.cdl' | grep -q 'Пауза ='"
check "its body file left files/" [ ! -e "$nb/files/Пауза.txt" ]
check "its body is in the trash" trash_holds 'Delay(500)\r\n'
record_menu 6
trash=$(window "Корзина") || fail "the trash window did not appear"
if [ -n "${trash:-}" ]; then
    sleep 0.4
    xs_click "$trash" 90 340
    sleep 0.4
    check "Пауза is back in Мои записи" in_group "Мои записи" "Пауза = Пауза"
    check "with its body" file_is "$nb/files/Пауза.txt" 'Delay(500)\r\n'
    check "the trash is empty again" bash -c "! ls '$nb'/.codalune/trash/*.txt >/dev/null 2>&1"
    xs_close "$trash"
    sleep 0.4
fi

begin "three saves, then the first body back from the versions"
click 60 62
check "Пауза is open again" [ "$(name_field)" = "Пауза" ]
for n in 1 2 3; do
    click 600 300
    keys ctrl+End
    type_text "Beep($n)"
    click 805 620
    check "save $n is confirmed" answer_box Return
done
check "the body holds the third save" file_is "$nb/files/Пауза.txt" 'Delay(500)\r\nBeep(1)Beep(2)Beep(3)\r\n'
check "three versions are kept" [ "$(ls "$nb"/.codalune/versions/Пауза.txt/ | wc -l)" -eq 3 ]
record_menu 5
versions=$(window "Версии записи «Пауза»") || fail "the versions window did not appear"
if [ -n "${versions:-}" ]; then
    sleep 0.4
    # Newest first, 17 pixels a row below the header: the third row is the oldest, the body
    # before the saves.
    xs_click "$versions" 60 73
    xs_click "$versions" 125 500
    sleep 0.4
    check "the body is the one before the three saves" file_is "$nb/files/Пауза.txt" 'Delay(500)\r\n'
    check "the third save's text became a version" bash -c "cat '$nb'/.codalune/versions/Пауза.txt/* | iconv -f WINDOWS-1251 -t UTF-8 | grep -q 'Beep(3)'"
    xs_close "$versions"
    sleep 0.4
fi

begin "the program ends with exit code 0"
xs_close "$main"
program_ends Escape

verdict
