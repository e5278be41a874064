# The step reports the X sessions share: source it after setting failures=0 and step="".
#   begin NAME           starts a step (its name leads every failure of it)
#   check WHAT CMD...    runs CMD; "ok: WHAT" when it succeeds, a failure otherwise
#   fail WHAT / say TEXT
say() { printf '  %s\n' "$*"; }
begin() { step=$1; printf '%s\n' "$step"; }
fail() {
    printf 'FAIL [%s]: %s\n' "$step" "$*" >&2
    failures=$((failures + 1))
}
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then say "ok: $what"; else fail "$what"; fi
}
