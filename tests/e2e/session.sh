#!/usr/bin/env bash
# One session with Codalune as a user has it: real mouse and keyboard input through the X
# server, the X clipboard, and screenshots. Every step checks the notebook's files on disk and,
# where colour matters, pixels of the screen.
#
#   session.sh PROGRAM        (a temporary notebook is made for the run; nothing else is touched)
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"

. "$here/steps.sh"
xs_frame
shots="$work/shots"
mkdir -p "$shots"

# --- the notebook ----------------------------------------------------------------------------
nb="$work/notebook"
mkdir -p "$nb/files"
printf '; e2e\r\n[Мои записи]\r\nПауза = Пауза\r\nОкно = Окно\r\n[Графика]\r\nФон = Фон\r\nСпрайт = Спрайт\r\n' |
    cp1251 >"$nb/codalune.cdl"
printf 'Delay(500) ; Пауза\r\n' | cp1251 >"$nb/files/Пауза.txt"
printf 'If OpenWindow(0, 10, 20, 300, 200, "Окно")\r\nEndIf\r\n' | cp1251 >"$nb/files/Окно.txt"
printf 'LoadSprite(1, "sky.png")\r\nDisplaySprite(1, 0, 0) ; Небо\r\n' | cp1251 >"$nb/files/Фон.txt"
index_before=$(md5sum <"$nb/codalune.cdl")

file_is() { # file_is PATH UTF8-TEXT (printf format): the file holds exactly that, in Windows-1251
    local expected
    expected=$(printf "$2" | cp1251 | od -An -tx1 | tr -d ' \n')
    local actual
    actual=$(od -An -tx1 <"$1" 2>/dev/null | tr -d ' \n')
    [ "$expected" = "$actual" ] || {
        echo "    expected $expected" >&2
        echo "    actual   $actual" >&2
        return 1
    }
}
index_has() { iconv -f WINDOWS-1251 -t UTF-8 <"$nb/codalune.cdl" | tr -d '\r' | grep -qxF "$1"; }

# --- pixels ----------------------------------------------------------------------------------
# count_colour FILE X Y W H R G B: pixels of the rectangle within a small distance of the colour.
count_colour() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -alpha off -fuzz 15% \
        -fill black +opaque "rgb($6,$7,$8)" -fill white -opaque "rgb($6,$7,$8)" \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
editor_has() { # editor_has SHOT R G B: NoteEditor shows text in that colour
    local n
    n=$(count_colour "$1" 287 97 630 480 "$2" "$3" "$4")
    [ "$n" -ge 5 ] || { echo "    only $n pixels of rgb($2,$3,$4)" >&2; return 1; }
}
orange=(251 87 2)
green=(62 118 56)
blue=(0 0 255)
cyrillic=(29 111 196)

# --- driving the program ---------------------------------------------------------------------
click() { xs_click "$main" "$1" "$2" "${3:-1}"; }
keys() { xdotool key --clearmodifiers "$@"; sleep 0.25; }
type_text() { xdotool type --delay 120 "$1"; sleep 0.3; }
shot() { sleep 0.3; xs_shot "$main" "$shots/$1.png"; echo "$shots/$1.png"; }
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
name_field() { # the text NameField shows, read the way a user would: select all and copy
    click 600 64
    keys ctrl+a ctrl+c
    clipboard
}
other_window() { xs_other_window "$pid" "$main"; } # a window of the program beside MainWindow
answer_box() { xs_answer_box "$pid" "$main" "$1"; } # its message box is up: answer with a key
alive() { kill -0 "$pid" 2>/dev/null; }

xs_start || exit 1
cd "$nb"
export XDG_RUNTIME_DIR="$work"
# The program remembers settings (the font toggle, the last notebook); the user's stay untouched.
export XDG_CONFIG_HOME="$work/config"
# The search's cache of the notebook too.
export XDG_CACHE_HOME="$work/cache"
start=$(date +%s)

begin "start-up lists the groups and the first group's records"
"$program" >"$work/program.log" 2>&1 &
pid=$!
xs_wait_main || { fail "MainWindow did not appear"; exit 1; }
main=$XS_MAIN
sleep 0.5
check "the window shows the program's icon" bash -c "xprop -id $main _NET_WM_ICON | grep -q 'Icon ('"
check "the name field starts as \"Имя отсутствует\"" [ "$(name_field)" = "Имя отсутствует" ]
click 60 62 # first row: the group's last record
check "the first row is the group's last record, Окно" [ "$(name_field)" = "Окно" ]
click 60 79
check "the second row is Пауза" [ "$(name_field)" = "Пауза" ]

begin "choosing another group lists its records"
click 100 20
keys Down Return
click 60 62
check "the group Графика lists Спрайт" [ "$(name_field)" = "Спрайт" ]
check "its body file was made on opening" [ -f "$nb/files/Спрайт.txt" ]
click 100 20
keys Up Return
click 60 62
check "back in Мои записи, the first row is Окно" [ "$(name_field)" = "Окно" ]

begin "a record opened by mouse is shown coloured"
click 60 62
s=$(shot open-mouse)
check "Окно: commands orange" editor_has "$s" "${orange[@]}"
check "Окно: keywords green" editor_has "$s" "${green[@]}"
check "Окно: digits blue" editor_has "$s" "${blue[@]}"
check "Окно: Russian text in its blue" editor_has "$s" "${cyrillic[@]}"

begin "a record opened by keyboard is shown coloured"
# Into the list with the keyboard: from the editor, F6. Пауза is open first, so that the keys
# are seen to open another record; Up alone opens nothing.
click 60 79
click 600 400
keys F6 Up
sleep 0.3
check "Up opened nothing yet" [ "$(name_field)" = "Пауза" ]
keys F6 # back into the list from the name field, the row still selected
keys Return
xdotool mousemove --window "$main" 600 400
sleep 0.3
s=$(shot open-keyboard)
opened=$(name_field)
check "Enter opened the first row, Окно ($opened)" [ "$opened" = "Окно" ]
check "$opened: keywords green" editor_has "$s" "${green[@]}"
check "$opened: Russian text in its blue" editor_has "$s" "${cyrillic[@]}"
click 60 79
check "Пауза is open" [ "$(name_field)" = "Пауза" ]

begin "typing Russian and Latin text recolours at once"
click 600 300 # below the text: the caret goes to the end, the empty line after the break
keys ctrl+End
type_text "OpenWindow Тест"
s=$(shot typed)
n=$(count_colour "$s" 287 118 200 18 "${orange[@]}")
check "the typed OpenWindow is orange on the second line ($n px)" [ "$n" -ge 5 ]
n=$(count_colour "$s" 287 118 200 18 "${cyrillic[@]}")
check "the typed Тест is Cyrillic blue ($n px)" [ "$n" -ge 5 ]

begin "saving writes the exact bytes"
click 805 620
check "the confirmation box comes" answer_box Return
check "files/Пауза.txt holds the edited body" file_is "$nb/files/Пауза.txt" 'Delay(500) ; Пауза\r\nOpenWindow Тест\r\n'

begin "a new record is created through the dialog and deleted again"
click 605 620
dialog=$(xs_wait_window "Набери новое имя записи") || fail "the dialog did not appear"
if [ -n "${dialog:-}" ]; then
    sleep 0.5 # placed and framed
    xs_click "$dialog" 200 20
    type_text "Новая"
    keys Return # Enter confirms, as the button does
    sleep 0.4
    check "the dialog closed" bash -c "! xdotool search --onlyvisible --name '^Набери новое имя записи\$' >/dev/null"
    check "codalune.cdl holds the new record" index_has "Новая = Новая"
    check "it stands in the group shown" bash -c "iconv -f WINDOWS-1251 -t UTF-8 <'$nb/codalune.cdl' | tr -d '\r' | sed -n '/^\[Мои записи\]/,/^\[/p' | grep -qxF 'Новая = Новая'"
    check "the new record is the first row" [ "$(name_field; click 60 62; name_field)" != "" ]
    click 60 62
    check "the first row opens Новая" [ "$(name_field)" = "Новая" ]
    check "its body file was made on opening" [ -f "$nb/files/Новая.txt" ]
    click 405 620
    sleep 0.4
    check "its key is gone from codalune.cdl" bash -c "! iconv -f WINDOWS-1251 -t UTF-8 <'$nb/codalune.cdl' | grep -q 'Новая'"
    check "its body file is gone" [ ! -e "$nb/files/Новая.txt" ]
    check "the other records stay" index_has "Пауза = Пауза"
fi

begin "the context menu copies and pastes through the X clipboard"
click 60 79
check "Пауза is open again" [ "$(name_field)" = "Пауза" ]
click 600 300
keys ctrl+Home shift+End # select "Delay(500) ; Пауза"
printf 'old' | xclip -selection clipboard 2>/dev/null
# EditorMenu opens with its top-left corner one pixel left of and above the pointer; its items
# are 20 pixels high, the separators 10: Копировать's middle is 73 below the top, Вставить's 93.
xs_click "$main" 400 110 3
sleep 0.3
import -window root "$shots/menu.png"
read -r mx my < <(xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | tr '\n' ' ')
menu_at=""
for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$id" = "$main" ] && continue
    menu_at=$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^[XY]=//p' | tr '\n' ' ')
done
check "EditorMenu opens one pixel left of and above the pointer ($menu_at, pointer $mx $my)" \
    [ "$menu_at" = "$((mx - 1)) $((my - 1)) " ]
xdotool mousemove $((mx + 30)) $((my - 1 + 73)) sleep 0.1 click 1
sleep 0.3
check "Копировать put the line on the X clipboard" [ "$(clipboard)" = "Delay(500) ; Пауза" ]
keys ctrl+End # the empty line after the saved body's last break
printf 'Beep(1) ; Из буфера' | xclip -selection clipboard 2>/dev/null
sleep 0.2
xs_click "$main" 400 150 3
sleep 0.3
read -r mx my < <(xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | tr '\n' ' ')
xdotool mousemove $((mx + 30)) $((my - 1 + 93)) sleep 0.1 click 3 # either button chooses
sleep 0.3
click 805 620
check "the confirmation box comes" answer_box Return
check "Вставить brought the X clipboard into the record" file_is "$nb/files/Пауза.txt" 'Delay(500) ; Пауза\r\nOpenWindow Тест\r\nBeep(1) ; Из буфера\r\n'

begin "the font toggle keeps the colours"
click 300 43
s=$(shot font-toggled)
check "after the toggle: digits blue" editor_has "$s" "${blue[@]}"
check "after the toggle: commands orange" editor_has "$s" "${orange[@]}"
check "after the toggle: green" editor_has "$s" "${green[@]}"
check "after the toggle: Cyrillic blue" editor_has "$s" "${cyrillic[@]}"
click 300 43

begin "the About window opens, its links light up under the pointer, and it closes alone"
click 929 12
about=$(xs_wait_window "Информация о программе") || fail "the About window did not appear"
if [ -n "${about:-}" ]; then
    sleep 0.5
    xdotool mousemove --window "$about" 10 10
    sleep 0.4
    xs_shot "$about" "$shots/about.png"
    grey=$(count_colour "$shots/about.png" 140 295 150 15 129 129 129)
    check "the author's link is grey away from the pointer ($grey px)" [ "$grey" -ge 8 ]
    xdotool mousemove --window "$about" 160 302
    sleep 0.4
    xs_shot "$about" "$shots/about-hover.png"
    red=$(count_colour "$shots/about-hover.png" 140 295 150 15 255 4 0)
    check "the author's link is red under the pointer ($red px)" [ "$red" -ge 8 ]
    xdotool mousemove --window "$about" 10 10
    sleep 0.3
    xs_close "$about"
    sleep 0.5
    check "the About window closed" bash -c "! xdotool search --onlyvisible --name '^Информация о программе\$' >/dev/null"
    check "the program goes on" alive
fi

begin "the search window finds a word of another group's record and opens it at the word"
xdotool windowactivate --sync "$main" 2>/dev/null
keys ctrl+shift+f
search=$(xs_wait_window "Поиск") || fail "the search window did not appear"
if [ -n "${search:-}" ]; then
    sleep 0.3
    type_text "НЕБО"
    sleep 0.5
    xs_shot "$search" "$shots/search.png"
    keys Return
    sleep 0.5
    printf 'old' | xclip -selection clipboard 2>/dev/null
    keys ctrl+c
    check "the match is selected in the editor: Небо" [ "$(clipboard)" = "Небо" ]
    check "its record Фон is open" [ "$(name_field)" = "Фон" ]
    xdotool windowactivate --sync "$search" 2>/dev/null
    keys Escape
    check "Esc closed the search window" bash -c "! xdotool search --onlyvisible --name '^Поиск\$' >/dev/null"
fi

begin "replace all is one undo step, and the save writes what is left"
click 100 20
keys Up Return
click 60 62
check "Окно is open" [ "$(name_field)" = "Окно" ]
click 600 300
keys ctrl+h
type_text "0"
keys Tab
type_text "5"
keys Return # the first match only
keys ctrl+Return # every match left
shot replaced >/dev/null
keys Escape ctrl+z # the bar closed, then one undo
click 805 620
check "the confirmation box comes" answer_box Return
check "files/Окно.txt holds the single replacement" file_is "$nb/files/Окно.txt" 'If OpenWindow(5, 10, 20, 300, 200, "Окно")\r\nEndIf\r\n'
click 60 79

begin "closing MainWindow with unsaved edits asks, and the program ends with exit code 0"
click 600 300
keys ctrl+End
type_text " unsaved"
xs_close "$main"
check "the question comes" answer_box Escape # Отмена: nothing happens
sleep 0.5
check "Esc went back: the program runs on" alive
check "the record is still edited (the title shows *)" bash -c "xdotool getwindowname '$main' | grep -q '^[*]'"
xs_close "$main"
check "the question comes again" xs_answer_box "$pid" "$main" Tab Return # Нет: the edits are dropped
code=0
for i in $(seq 50); do alive || break; sleep 0.1; done
if alive; then
    fail "the program is still running"
else
    wait "$pid"
    code=$?
fi
pid=""
check "the exit code is 0 ($code)" [ "$code" -eq 0 ]
check "the unsaved edit did not reach the file" file_is "$nb/files/Пауза.txt" 'Delay(500) ; Пауза\r\nOpenWindow Тест\r\nBeep(1) ; Из буфера\r\n'
check "codalune.cdl is byte for byte as it was" [ "$(md5sum <"$nb/codalune.cdl")" = "$index_before" ]

echo "session took $(($(date +%s) - start)) s"
verdict
