# The program on a notebook in an X session, as session_end.sh and crash_recovery.sh drive it:
# started in $nb and found as MainWindow ($main), clicked in client coordinates, its boxes
# answered, its end awaited. Needs xs_frame's $work, steps.sh's check/fail, and $program, $nb.
bytes() { od -An -tx1 <"$1" 2>/dev/null | tr -d ' \n'; }
hex() { printf "$1" | od -An -tx1 | tr -d ' \n'; }

click() { xs_click "$main" "$1" "$2"; }
answer_box() { # answer_box KEY: a box of the program is up; answer it with a key
    xs_answer_box "$pid" "$main" "$1" || fail "no box came up"
    sleep 0.1
}
ended() { # waits for the program's end; its exit code must be ${1:-0}
    local i
    for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then fail "the program is still running"; return 1; fi
    wait "$pid"
    check "the exit code is ${1:-0}" [ "$?" -eq "${1:-0}" ]
    pid=""
}
start_program() {
    (cd "$nb" && exec "$program" >>"$work/program.log" 2>&1) &
    pid=$!
    # The boxes are titled "Codalune" too: MainWindow is the one of its width.
    local id i
    main=""
    for i in $(seq 100); do
        for id in $(xdotool search --onlyvisible --pid "$pid" --name '^[*]?Codalune( .+)?$' \
            2>/dev/null); do
            [ "$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')" \
                -ge 900 ] && main=$id
        done
        [ -n "$main" ] && break
        sleep 0.1
    done
    [ -n "$main" ] || { fail "MainWindow did not appear"; exit 1; }
    sleep 0.5
    # Clicks are in client coordinates, below the menu bar.
    XS_TOP[$main]=$(($(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p') - 645))
}
