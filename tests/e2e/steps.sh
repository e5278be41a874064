# The step reports the X sessions share (their frame is xs_frame, in scripts/xsession.sh).
#   begin NAME           starts a step (its name leads every failure of it)
#   check WHAT CMD...    runs CMD; "ok: WHAT" when it succeeds, a failure otherwise
#   fail WHAT / say TEXT
failures=0
step=""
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
