#!/usr/bin/env bash
# Another program writes the open record's body file while Codalune shows it: a shell's printf,
# as a text editor or a sync tool would. Without edits here the new text is shown; with edits
# the program asks, and each answer is checked on the disk byte for byte.
#
#   outside_changes.sh PROGRAM   (a temporary notebook is made for the run)
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"

. "$here/steps.sh"
xs_frame

nb="$work/notebook"
mkdir -p "$nb/files"
printf '[Notes]\r\nsnippet = snippet\r\n' >"$nb/codalune.cdl"
printf 'Delay(1)\r\n' >"$nb/files/snippet.txt"
body="$nb/files/snippet.txt"

bytes_are() { # bytes_are FILE PRINTF-TEXT: exactly those bytes
    [ "$(od -An -tx1 <"$1" | tr -d ' \n')" = "$(printf "$2" | od -An -tx1 | tr -d ' \n')" ] || {
        echo "    the file holds: $(od -c <"$1" | head -3)" >&2
        return 1
    }
}
click() { xs_click "$main" "$1" "$2"; }
keys() { xdotool key --clearmodifiers "$@"; sleep 0.25; }
editor_text() { # what NoteEditor shows, copied as a user would
    click 600 300
    keys ctrl+a ctrl+c
    xclip -o -selection clipboard 2>/dev/null
    keys ctrl+End
}
answer() { # answer KEY...: the box that is up, once it has settled, gets the keys one by one
    xs_other_window "$pid" "$main" >/dev/null || return 1
    sleep 0.6
    xs_answer_box "$pid" "$main" --delay 300 "$@"
}
no_box() { ! xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vqx "$main"; }
versions() { cat "$nb"/.codalune/versions/snippet.txt/* 2>/dev/null; }

xs_start || exit 1
start_main

begin "the record is open"
click 60 62
check "the editor shows its body" [ "$(editor_text)" = "Delay(1)" ]

begin "changed outside, no edits here: the new text is shown"
printf 'Delay(2) ; from outside\r\n' >"$body"
sleep 1
check "no question" no_box
check "the editor shows the new text" [ "$(editor_text)" = "Delay(2) ; from outside" ]
check "the file is as the other program wrote it" bytes_are "$body" 'Delay(2) ; from outside\r\n'

begin "changed outside with edits here, the text on disk taken"
xdotool type --delay 80 "Beep(1)"
sleep 0.3
printf 'Delay(3) ; outside again\r\n' >"$body"
check "the question comes" answer Return # the first button: the text on disk
check "the editor shows the text on disk" [ "$(editor_text)" = "Delay(3) ; outside again" ]
check "the file is untouched" bytes_are "$body" 'Delay(3) ; outside again\r\n'
check "no version was kept" [ -z "$(versions)" ]

begin "changed outside with edits here, the text here kept"
xdotool type --delay 80 "Beep(2)"
sleep 0.3
printf 'Delay(4) ; outside once more\r\n' >"$body"
check "the question comes" answer Tab Return # the second button: the text here
check "the save is confirmed" answer Return
check "the file holds the text here" bytes_are "$body" 'Delay(3) ; outside again\r\nBeep(2)\r\n'
check "the outside text was kept as a version" [ "$(versions)" = "$(printf 'Delay(4) ; outside once more\r\n')" ]
check "no question after our own save" no_box

begin "closing without edits asks nothing, exit code 0"
xs_close "$main"
for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    fail "the program is still running"
else
    wait "$pid"
    check "the exit code is 0" [ "$?" -eq 0 ]
fi
pid=""
check "the file holds the text here" bytes_are "$body" 'Delay(3) ; outside again\r\nBeep(2)\r\n'

verdict
