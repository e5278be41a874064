#!/usr/bin/env bash
# The editor as a code editor in a real X server: a PureBasic program typed as a user types it,
# with the indentation that Enter gives after an opening word and the step back of a closing
# one, a word completed from the list, a line commented out by its key, a procedure folded and
# unfolded by its key; every step checks the bytes that the save wrote. The status line under the
# window's area is part of the frame here, so the clicks also show that the X sessions find the
# client area.
#
#   code_editor.sh PROGRAM        (a temporary notebook is made for the run)
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"

. "$here/steps.sh"
xs_frame

nb="$work/notebook"
mkdir -p "$nb/files"
printf '[Код]\r\nПроцедура = Процедура\r\n' | cp1251 >"$nb/codalune.cdl"
: >"$nb/files/Процедура.txt"

body_is() { # body_is UTF8-TEXT (printf format): the saved body is exactly that, in Windows-1251
    [ "$(printf "$1" | cp1251 | od -An -tx1 | tr -d ' \n')" = \
        "$(od -An -tx1 <"$nb/files/Процедура.txt" 2>/dev/null | tr -d ' \n')" ]
}
click() { xs_click "$main" "$1" "$2" "${3:-1}"; }
keys() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
type_text() { xdotool type --delay 80 "$1"; sleep 0.3; }
save() { # Ctrl+S and the box that says it is saved, closed by Enter
    local box
    xdotool key --clearmodifiers ctrl+s
    box=$(xs_wait_window Ok) || { fail "no confirmation after Ctrl+S"; return; }
    xdotool windowactivate --sync "$box" 2>/dev/null
    sleep 0.3
    keys Return
}
alive() { kill -0 "$pid" 2>/dev/null; }

xs_start || exit 1
start_main

begin "Enter indents after an opening word, a closing word steps back to its opener"
click 60 62 # the record
click 600 300
type_text "Procedure Test(a)"
keys Return
type_text "If a > 1"
keys Return
type_text "Debug a"
keys Return
type_text "EndIf"
keys Return
type_text "ProcedureReturn a"
keys Return
type_text "EndProcedure"
keys Return
save
check "the saved body is indented by the blocks, two spaces a step" body_is \
    'Procedure Test(a)\r\n  If a > 1\r\n    Debug a\r\n  EndIf\r\n  ProcedureReturn a\r\nEndProcedure\r\n'

begin "Ctrl+Space completes a procedure of the record"
type_text "Tes"
keys ctrl+space
sleep 0.3
keys Return
type_text "(2)"
save
check "Tes became Test" body_is \
    'Procedure Test(a)\r\n  If a > 1\r\n    Debug a\r\n  EndIf\r\n  ProcedureReturn a\r\nEndProcedure\r\nTest(2)\r\n'

begin "Ctrl+/ comments the caret's line out and in again, each one undo step"
keys ctrl+Home Down
# The slash of the keypad: the main one's key is another letter's in the Russian layout, and
# xdotool would find it in the wrong group.
keys ctrl+KP_Divide
save
check "the If line is commented at its indentation" body_is \
    'Procedure Test(a)\r\n  ;If a > 1\r\n    Debug a\r\n  EndIf\r\n  ProcedureReturn a\r\nEndProcedure\r\nTest(2)\r\n'
keys ctrl+z
save
check "undo gives the line back" body_is \
    'Procedure Test(a)\r\n  If a > 1\r\n    Debug a\r\n  EndIf\r\n  ProcedureReturn a\r\nEndProcedure\r\nTest(2)\r\n'

begin "Shift+Tab over selected lines takes them one step out"
keys ctrl+Home Down shift+Down shift+Down
keys shift+Tab
save
check "the If and Debug lines went one step out" body_is \
    'Procedure Test(a)\r\nIf a > 1\r\n  Debug a\r\n  EndIf\r\n  ProcedureReturn a\r\nEndProcedure\r\nTest(2)\r\n'

begin "Ctrl+Shift+[ folds the procedure: Down passes over it, the save writes it whole"
keys ctrl+Home
keys ctrl+shift+bracketleft
keys Down
type_text "X"
save
check "the key went from the procedure's first line to the line after the block" body_is \
    'Procedure Test(a)\r\nIf a > 1\r\n  Debug a\r\n  EndIf\r\n  ProcedureReturn a\r\nEndProcedure\r\nXTest(2)\r\n'
keys Up
keys ctrl+shift+bracketleft
keys Down Home
type_text "Y"
save
check "unfolded, Down goes to the line after the first again" body_is \
    'Procedure Test(a)\r\nYIf a > 1\r\n  Debug a\r\n  EndIf\r\n  ProcedureReturn a\r\nEndProcedure\r\nXTest(2)\r\n'

begin "the program ends with exit code 0"
xs_close "$main"
program_ends

verdict
