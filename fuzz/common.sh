# Shared by fuzz/check.sh (the fuzzing step of the test run) and
# fuzz/planted.sh (the planted faults): the targets' limits, the seeds of the
# scenario reader, and the replay and fuzzing of one target. Sourced, not run;
# the caller sets `root` (the tree) and `build` (the fuzz build folder) first.

# LUMORAX_FUZZ_SECONDS sets the fuzzing time of the plug-in and the scenario
# reader together (75 s): three fifths for the plug-in (45 s), two fifths for
# the reader (30 s: on two cores the reader's planted faults of
# fuzz/planted.sh took up to 22 s to find); LUMORAX_FUZZ_WORKERS the number of
# fuzzing processes (one per core). The workers run side by side for the same
# wall time, so more cores fuzz more inputs without making the step take
# longer.
seconds="${LUMORAX_FUZZ_SECONDS:-75}"
workers="${LUMORAX_FUZZ_WORKERS:-$(nproc)}"
scenario_seconds=$((seconds * 2 / 5 > 0 ? seconds * 2 / 5 : 1))
plugin_seconds=$((seconds - scenario_seconds > 0 ? seconds - scenario_seconds : 1))

# Per target: the time one input may take (s; a hang shows as a timeout
# finding), the longest fuzzed input (bytes) and the memory of a process (MB).
plugin_timeout=10
plugin_max_len=4096 # a few hundred host calls
plugin_rss_mb=2048
scenario_timeout=5    # a 4 KiB scenario reads in well under a millisecond
scenario_max_len=4096 # the largest scenario of the tree has 3.7 KiB
scenario_rss_mb=512

fail() {
    echo "fuzz: $*"
    exit 1
}

# Shows a finding: replays the input with stderr open, without the plug-in's
# per-Event stderr lines.
show() { # TARGET INPUT
    "$1" -timeout=10 "$2" 2>&1 | grep -v '^Event::Do called\.$' |
        grep -E 'lumorax fuzz finding|ERROR: [A-Za-z]*Sanitizer|runtime error|#[0-9]+ .* in lumorax' |
        awk '!seen[$0]++' | head -20
}

# Every committed input once, each in a process of its own; fails the step
# at the first finding.
replay() { # TARGET TIMEOUT RSS_MB INPUT...
    local target="$1" timeout="$2" rss="$3" f
    shift 3
    for f in "$@"; do
        if ! "$target" -timeout="$timeout" -rss_limit_mb="$rss" "$f" >"$build/replay.log" 2>&1; then
            show "$target" "$f"
            fail "finding on replay of ${f#"$root"/}"
        fi
    done
}

# The scenario reader's seeds, one path a line: the tree's own scenario
# files as they are now, and fuzz/scenario-corpus (small files that give
# each kind of line with every field, which mutate faster than whole
# scenarios) and fuzz/scenario-regressions.
scenario_seeds() {
    find "$root/scenarios" "$root/tests/scenario" -name '*.scn' -type f | sort
    local dir f
    for dir in scenario-corpus scenario-regressions; do
        for f in "$root/fuzz/$dir"/*; do
            [ -f "$f" ] && echo "$f"
        done
    done
}

# Fuzzes one target with one libFuzzer worker per core (-fork): each worker
# is a fuzzing process of its own, started on a part of the corpus; whatever
# it finds that adds coverage is merged into the work corpus as soon as it
# ends, so the next workers start from it. The work corpus persists across
# runs in $build/work-corpus-NAME; findings land in $build/findings. SECONDS
# is the wall time of the whole target, however many workers run.
# Returns 0 with `summary` extended by a line of figures, or 1 on a finding
# with `finding` set to the kept input and `stats` to the figures.
summary=""
finding=""
stats=""
fuzz() { # NAME TARGET SECONDS TIMEOUT RSS_MB MAX_LEN EXTRA_OPTION... -- INPUT...
    local name="$1" target="$2" time="$3" timeout="$4" rss="$5" max_len="$6"
    shift 6
    local options=()
    while [ "$1" != "--" ]; do
        options+=("$1")
        shift
    done
    shift
    local work="$build/work-corpus-$name"
    local findings="$build/findings" out="$build/fuzz-$name.log"
    mkdir -p "$work" "$findings"
    cp "$@" "$work/"
    local before after status
    before="$(find "$work" -type f | wc -l)"
    "$target" "$work" -fork="$workers" -max_total_time="$time" -timeout="$timeout" \
        -rss_limit_mb="$rss" -max_len="$max_len" -close_fd_mask=2 "${options[@]}" \
        -artifact_prefix="$findings/$name-" >"$out" 2>&1
    status=$?
    after="$(find "$work" -type f | wc -l)"
    # Totals over the workers: the parent's last status line counts the
    # executions of every finished worker ("#N: cov: ..."), its exit line the
    # wall time.
    stats="$(grep -a -E '^#[0-9]+: cov:|^INFO: exiting: ' "$out" | awk -v workers="$workers" '
        /^#[0-9]+: cov:/ { runs = substr($1, 2) + 0 }
        /^INFO: exiting: / { for (i = 1; i < NF; i++) if ($i == "time:") wall = $(i + 1) + 0 }
        END {
            rate = wall > 0 ? runs / wall : 0
            printf "%d workers: %d executions in %d s, %d exec/s summed", workers, runs, wall, rate
        }')"
    if [ "$status" -ne 0 ]; then
        finding="$(ls -t "$findings/$name-"* 2>/dev/null | head -1)"
        return 1
    fi
    summary="$summary
fuzz: $name: fuzzed $time s with $stats; merged $((after - before)) new inputs into ${work#"$root"/} ($after inputs)"
}

# Fails the step for the finding `fuzz` has just returned.
report_finding() { # NAME TARGET REGRESSIONS_DIR
    grep -a -E 'lumorax fuzz finding' "$build/fuzz-$1.log" | head -1
    if [ -n "$finding" ]; then
        show "$2" "$finding"
        echo "fuzz: input kept at ${finding#"$root"/}; add it to fuzz/$3 once fixed"
    fi
    fail "finding while fuzzing the $1 ($stats)"
}
