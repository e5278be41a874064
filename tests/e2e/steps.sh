# The step reports the X sessions share (their frame is xs_frame, in scripts/xsession.sh).
#   begin NAME           starts a step (its name leads every failure of it)
#   check WHAT CMD...    runs CMD; "ok: WHAT" when it succeeds, a failure otherwise
#   fail WHAT / say TEXT
#   start_main           starts the program in the notebook $nb (see below)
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
# verdict: the session's last word, and its exit code (1 when a check failed).
verdict() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
# program_ends [KEY]: the program ($pid) ends within 5 s of a close request (a box still up then
# is answered with KEY, when given), with exit code 0.
program_ends() {
    local code=1
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if [ -n "${1:-}" ] && kill -0 "$pid" 2>/dev/null; then
        xs_answer_box "$pid" "$main" "$1"
        for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    if kill -0 "$pid" 2>/dev/null; then
        fail "the program is still running"
    else
        wait "$pid"
        code=$?
    fi
    pid=""
    check "the exit code is 0 ($code)" [ "$code" -eq 0 ]
}

# cp1251: UTF-8 on standard input out as Windows-1251, the notebook's own code page.
cp1251() { iconv -f UTF-8 -t WINDOWS-1251; }

# start_main: the program ($program) started in the notebook $nb (the shell goes there too), with
# the session's own runtime and settings folders; pid and main are the process and MainWindow.
# The session ends when MainWindow does not appear.
start_main() {
    cd "$nb" || exit 1
    export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"
    "$program" >"$work/program.log" 2>&1 &
    pid=$!
    xs_wait_main || { fail "MainWindow did not appear"; exit 1; }
    main=$XS_MAIN
    sleep 0.5
}
