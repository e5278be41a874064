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

make_notebook

echo "SIGTERM with unsaved edits"
type_into_a 100 "typed"
sleep 0.5
kill -TERM "$pid"
ended
recovery=("$nb"/.codalune/recovery/*.txt)
check "one recovery file" [ "${#recovery[@]}" -eq 1 ] && [ -f "${recovery[0]}" ]
check "it holds the record and its unsaved text byte for byte" \
    [ "$(bytes "${recovery[0]}")" = "$(hex 'codalune recovery 1\ng\na\nA\r\ntyped')" ]
check "the body file is untouched" [ "$(bytes "$nb/files/a.txt")" = "$(hex 'A\r\n')" ]

echo "the next start offers the text; restored, it is saved only by the user"
restore_and_save

[ "$failures" -eq 0 ] && echo "all checks passed"
exit "$failures"
