#!/usr/bin/env bash
# A crash in the middle of typing (kill -9: no signal handler runs, as in a power cut): the
# unsaved edits are in .codalune/recovery/ within 5 seconds of the last key, byte for byte,
# the body file untouched; what was typed in the last moment before the crash may be missing.
# The next start offers them back as after SIGTERM; restored, they reach the body file only with
# the user's own save.
#
#   crash_recovery.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"

. "$here/steps.sh"
kill_signal=KILL
xs_frame
nb="$work/notebook"
. "$here/program_steps.sh"

recovery_files() { ls -A "$nb/.codalune/recovery" 2>/dev/null | grep -v '^\.'; }

make_notebook

begin "kill -9 while typing"
type_into_a 50 "typed"
kept=""
for i in $(seq 50); do # 5 seconds from the last key
    [ -n "$(recovery_files)" ] && { kept=yes; break; }
    sleep 0.1
done
check "the edits are in the recovery folder within 5 seconds of the last key" [ -n "$kept" ]
xdotool type --delay 50 "zz" # typing goes on
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=""
recovery=("$nb"/.codalune/recovery/*.txt)
check "one recovery file" [ "${#recovery[@]}" -eq 1 ] && [ -f "${recovery[0]}" ]
check "it holds the record and the text as it was at the pause" \
    [ "$(bytes "${recovery[0]}")" = "$(hex 'codalune recovery 1\ng\na\nA\r\ntyped')" ]
check "the body file is untouched" [ "$(bytes "$nb/files/a.txt")" = "$(hex 'A\r\n')" ]
check "no temporary file is left beside it" \
    [ -z "$(ls -A "$nb/.codalune/recovery" | grep '\.tmp$')" ]

begin "the next start offers the text; restored, it is saved only by the user"
restore_and_save

[ "$failures" -eq 0 ] && echo "all checks passed"
exit "$failures"
