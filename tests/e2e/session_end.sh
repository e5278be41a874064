#!/usr/bin/env bash
# The session ends under the real program, as a logout ends it: SIGTERM while the open record
# has unsaved edits. The program ends at once with exit code 0, asking nothing, and the edits
# are in .codalune/recovery/ byte for byte; the body file is untouched. The next start offers
# them back; restored, they reach the body file only with the user's own save.
#
#   session_end.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"

. "$here/steps.sh"
kill_signal=KILL # the program would write its recovery files on TERM
xs_frame
nb="$work/notebook"
. "$here/program_steps.sh"

mkdir -p "$nb/files"
printf '[g]\r\na = a\r\n' >"$nb/codalune.cdl"
printf 'A\r\n' >"$nb/files/a.txt"
xs_start || exit 1
export XDG_RUNTIME_DIR="$work"
export XDG_CONFIG_HOME="$work/config"

echo "SIGTERM with unsaved edits"
start_program
click 60 62   # the record
click 600 300 # below the text: the caret goes to the end
xdotool type --delay 100 "typed"
sleep 0.5
kill -TERM "$pid"
ended
recovery=("$nb"/.codalune/recovery/*.txt)
check "one recovery file" [ "${#recovery[@]}" -eq 1 ] && [ -f "${recovery[0]}" ]
check "it holds the record and its unsaved text byte for byte" \
    [ "$(bytes "${recovery[0]}")" = "$(hex 'codalune recovery 1\ng\na\nA\r\ntyped')" ]
check "the body file is untouched" [ "$(bytes "$nb/files/a.txt")" = "$(hex 'A\r\n')" ]

echo "the next start offers the text; restored, it is saved only by the user"
start_program
answer_box Return # the first answer: restore it into the record
check "the body file is still untouched" [ "$(bytes "$nb/files/a.txt")" = "$(hex 'A\r\n')" ]
xs_close "$main"  # unsaved edits: the save question
answer_box Return # Да
answer_box Return # "Фаил сохранен"
ended
check "the save wrote the restored text" [ "$(bytes "$nb/files/a.txt")" = "$(hex 'A\r\ntyped\r\n')" ]
check "the recovery file has served" [ -z "$(ls -A "$nb/.codalune/recovery" 2>/dev/null)" ]

[ "$failures" -eq 0 ] && echo "all checks passed"
exit "$failures"
