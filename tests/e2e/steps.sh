# What the X sessions share; source it after scripts/xsession.sh.
#   session_frame        a temporary folder $work (kept when a step failed), $pid the program's
#                        process: at the end it is killed (with $kill_signal, TERM unless set)
#                        and the X server stopped
#   begin NAME           starts a step (its name leads every failure of it)
#   check WHAT CMD...    runs CMD; "ok: WHAT" when it succeeds, a failure otherwise
#   fail WHAT / say TEXT
session_frame() {
    work=$(mktemp -d)
    failures=0
    step=""
    pid=""
    trap end_session EXIT
}
end_session() {
    [ -n "$pid" ] && kill "-${kill_signal:-TERM}" "$pid" 2>/dev/null
    xs_stop
    if [ "$failures" -eq 0 ]; then rm -rf "$work"; else echo "kept for a look: $work" >&2; fi
}
say() { printf '  %s\n' "$*"; }
begin() { step=$1; printf '%s\n' "$step"; }
fail() {
    printf 'FAIL%s: %s\n' "${step:+ [$step]}" "$*" >&2
    failures=$((failures + 1))
}
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then say "ok: $what"; else fail "$what"; fi
}
