#!/usr/bin/env bash
# A whole session by the keyboard alone, in a real X server: a new group, a new record in it, its
# text typed and saved, renamed, moved to another group, deleted and restored from the trash,
# saved again, and the program closed. The pointer is never used; every step is checked on disk.
#
#   keyboard.sh PROGRAM        (a temporary notebook is made for the run; nothing else is touched)
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"

. "$here/steps.sh"
xs_frame

nb="$work/notebook"
mkdir -p "$nb/files"
printf '[Мои записи]\r\nПауза = Пауза\r\n[Графика]\r\n' | cp1251 >"$nb/codalune.cdl"
printf 'Delay(500)\r\n' | cp1251 >"$nb/files/Пауза.txt"

index_lines() { iconv -f WINDOWS-1251 -t UTF-8 <"$nb/codalune.cdl" | tr -d '\r'; }
index_has() { index_lines | grep -qxF "$1"; }
in_group() { index_lines | sed -n "/^\[$1\]\$/,/^\[/p" | grep -qxF "$2"; }
file_is() { # file_is PATH UTF8-TEXT (printf format): exactly that, in Windows-1251
    [ "$(printf "$2" | cp1251 | od -An -tx1 | tr -d ' \n')" = "$(od -An -tx1 <"$1" 2>/dev/null | tr -d ' \n')" ]
}
keys() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
# The window manager may leave no window active once a dialog closes: the user's Alt+Tab, as
# the window manager's own activation (never the pointer).
back_to_main() { sleep 0.2; }
type_text() { xdotool type --delay 100 "$1"; sleep 0.3; }
window_up() { xs_wait_window "$1" >/dev/null; }
window_gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null; }
alive() { kill -0 "$pid" 2>/dev/null; }
# The "Фаил сохранен" box after a save, closed by Enter.
saved_box() { xs_answer_box "$pid" "$main" Return; }

xs_start || exit 1
export HOME="$work/home"
mkdir -p "$HOME"
start_main
xdotool windowactivate --sync "$main" 2>/dev/null
# Away from every window: nothing below depends on where the pointer is.
xdotool mousemove 1270 1010

begin "a new group by its key"
keys ctrl+shift+g
check "the group dialog opens" window_up "Имя новой группы"
type_text "Клавиши"
keys Return
check "Enter made the group" index_has "[Клавиши]"
check "the dialog closed" window_gone "Имя новой группы"
back_to_main

begin "a new record in it, opened from the list by Enter"
keys ctrl+n
check "the record dialog opens" window_up "Набери новое имя записи"
type_text "Запись"
keys Return
check "Enter made the record in the group shown" in_group "Клавиши" "Запись = Запись"
back_to_main
# The focus is on the group box (the window's first control): F6 goes to the list.
keys F6 Down Return
check "Enter opened it: its body file is made" [ -f "$nb/files/Запись.txt" ]

begin "its text typed and saved"
# Enter on a row opens it and puts the caret into the text.
type_text "Keys only"
keys ctrl+s
check "the save is confirmed" saved_box
back_to_main
check "the text is on disk" file_is "$nb/files/Запись.txt" 'Keys only\r\n'

begin "renamed by F2"
keys F6 F2
check "the rename dialog opens" window_up "Новое имя записи"
type_text "Клавиатура" # replaces the name, which opens selected
keys Return
check "the key is renamed" in_group "Клавиши" "Клавиатура = Клавиатура"
check "so is the body" file_is "$nb/files/Клавиатура.txt" 'Keys only\r\n'
back_to_main
check "the old body is gone" [ ! -e "$nb/files/Запись.txt" ]

begin "an Esc in a dialog changes nothing"
keys F2
check "the rename dialog opens again" window_up "Новое имя записи"
type_text "Ничего"
keys Escape
check "Esc closed it" window_gone "Новое имя записи"
back_to_main
check "the name is as it was" in_group "Клавиши" "Клавиатура = Клавиатура"

begin "moved to another group"
keys ctrl+shift+m
check "the move dialog opens" window_up "Переместить в группу"
keys Down Return # Мои записи, Графика: the second
check "it stands in Графика" in_group "Графика" "Клавиатура = Клавиатура"
back_to_main

begin "deleted from its group, shown by the keyboard"
# From the list back to the group box, one group up (Графика), and into the list again.
keys shift+Tab Up Tab Down Return
keys ctrl+shift+d
check "its key is gone" bash -c "! iconv -f WINDOWS-1251 -t UTF-8 <'$nb/codalune.cdl' | grep -q 'Клавиатура'"
check "its body is gone from files" [ ! -e "$nb/files/Клавиатура.txt" ]

begin "restored from the trash"
keys ctrl+shift+t
check "the trash opens" window_up "Корзина"
keys Return # the newest, selected: restored
keys Escape
check "Esc closed the trash" window_gone "Корзина"
back_to_main
check "its key is back in Графика" in_group "Графика" "Клавиатура = Клавиатура"
check "its body is back" file_is "$nb/files/Клавиатура.txt" 'Keys only\r\n'

begin "opened again, edited and saved"
# The keys are back in the editor, which holds no record now: F6 to the list, where the
# restored row is selected, and Enter opens it.
keys F6 Return
keys ctrl+End
type_text " 2"
keys ctrl+s
check "the save is confirmed" saved_box
back_to_main
# The body's CR LF came back as a line break of the text, after which Ctrl+End stands; the
# save adds its own CR LF, as every save does.
check "the edited text is on disk" file_is "$nb/files/Клавиатура.txt" 'Keys only\r\n 2\r\n'

begin "Ctrl+Q ends the program"
keys ctrl+q
for i in $(seq 50); do alive || break; sleep 0.1; done
if alive; then
    fail "the program is still running"
else
    wait "$pid"
    code=$?
    pid=""
    check "the exit code is 0 ($code)" [ "$code" -eq 0 ]
fi
check "the other record stays as it was" file_is "$nb/files/Пауза.txt" 'Delay(500)\r\n'

verdict
