#!/usr/bin/env bash
# Whole-program golden tests.
#
#   run_golden.sh PROGRAM TABLE [CASE ...]
#
# TABLE has one row per case: name, expected exit status and the arguments,
# separated by tabs; lines starting with "#" are comments. Each case runs in
# its own empty work directory with standard input from /dev/null. Its
# standard output, standard error and exit status are compared with
# golden/NAME.stdout, golden/NAME.stderr (a missing file means the stream must
# stay empty) and the table; the files it writes in its work directory must be
# exactly those under golden/NAME.files/, byte for byte (so a case that must
# write no file has no such folder).
#
# The first line of standard output is compared without the commit when it
# is a --version line ("grovet 1.0.0 (alignment suite, commit 0123abcd)").
#
# The work directory holds links that the arguments name, so that paths in
# messages are the same on every machine: data/ (the table's data folder),
# testdata/ (tests/data), examples/ (the repository's examples) and shared/
# (the real-data folder; cases that name it are skipped when it is absent).
# A case that names a file of a Debian package (under /usr/share/) is skipped
# when the file is absent; scripts/test.sh installs the packages. Cases
# meant to give the same stream as another have a golden file that is a
# symbolic link to the other's.
#
# The "# program:" and "# date:" header lines of written tables and pages
# change with the build and the day; they are compared as "# program: -" and
# "# date: -". So are grovet's "# estimated search:" header lines and the
# figures of its "Estimated search:" line on standard error, which come from
# the time passes take on the machine.
#
# grovet's pages with a 3D view inline 3Dmol.js on the lines between
# '<script id="viewer-library">' and '</script>': those lines are compared
# as absent (half a megabyte of a library's text is not the page's own;
# grovet.page_viewer checks that the page inlines the kept file unchanged).
#
# A difference writes NAME.stdout.new (or .stderr.new, .files.new/) beside the
# golden file and prints the diff command. GOLDEN_UPDATE=1 rewrites the golden
# files instead; review the result with git diff.
set -u
prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
table=$2
shift 2

table_dir=$(cd "$(dirname "$table")" && pwd)
golden=$table_dir/golden
tests_dir=$(cd "$table_dir/.." && pwd)
repo_dir=$(cd "$tests_dir/.." && pwd)
shared=${SHARED_DATA:-$repo_dir/../shared/data}
update=${GOLDEN_UPDATE:-0}

wanted() {
    [ $# -eq 1 ] && return 0
    local name=$1 c
    shift
    for c in "$@"; do [ "$c" = "$name" ] && return 0; done
    return 1
}

# compare EXPECTED ACTUAL: missing EXPECTED stands for an empty file.
same() {
    if [ -f "$1" ]; then cmp -s "$1" "$2"; else [ ! -s "$2" ]; fi
}

failed=0
ran=0
skipped=0
while IFS=$'\t' read -r name status args || [ -n "$name" ]; do
    case "$name" in ''|'#'*) continue ;; esac
    wanted "$name" "$@" || continue
    if [[ " $args" == *' shared/'* ]] && [ ! -d "$shared" ]; then
        echo "SKIP $name: no real-data folder at $shared"
        skipped=$((skipped + 1))
        continue
    fi
    missing=""
    for word in $args; do
        [[ "$word" == /usr/share/* ]] && [ ! -e "$word" ] && missing=$word
    done
    if [ -n "$missing" ]; then
        echo "SKIP $name: no $missing (a package that scripts/test.sh installs)"
        skipped=$((skipped + 1))
        continue
    fi
    ran=$((ran + 1))
    work=$(mktemp -d)
    mkdir "$work/run"
    ln -s "$table_dir/data" "$work/run/data"
    ln -s "$tests_dir/data" "$work/run/testdata"
    ln -s "$repo_dir/examples" "$work/run/examples"
    ln -s "$shared" "$work/run/shared"
    (
        cd "$work/run" || exit 99
        eval "set -- $args"
        timeout 600 "$prog" "$@" </dev/null >"$work/stdout" 2>"$work/stderr"
        echo $? >"$work/status"
    )
    # A --version line names the commit of the build, which changes with
    # every commit and is absent outside a checkout: it is compared without.
    sed -i -E '1s/^([a-z]+ [0-9][0-9.]* \(alignment suite), commit [0-9a-f]+(-modified)?\)$/\1)/' \
        "$work/stdout"
    # The k-means search's cost estimate on standard error comes from the
    # time some passes take on this machine: compared without its figures.
    sed -i -E 's/^(Estimated (search|clustering):) .*(; --passes .*)$/\1 -\3/' "$work/stderr"
    actual_status=$(cat "$work/status")
    problems=()
    [ "$actual_status" = "$status" ] || problems+=("exit status $actual_status, expected $status")
    for stream in stdout stderr; do
        expected=$golden/$name.$stream
        if ! same "$expected" "$work/$stream"; then
            if [ "$update" = 1 ]; then
                if [ -s "$work/$stream" ]; then cp "$work/$stream" "$expected"; else rm -f "$expected"; fi
            else
                cp "$work/$stream" "$expected.new"
                problems+=("$stream differs: diff -u $expected $expected.new")
            fi
        fi
    done
    # Files written in the work directory, besides the links: exactly those
    # of golden/NAME.files/, byte for byte (none when that folder is absent).
    written=$(cd "$work/run" && find . -mindepth 1 -maxdepth 1 ! -name data ! -name testdata \
              ! -name examples ! -name shared -printf '%f\n' | sort)
    for file in $written; do
        [ -f "$work/run/$file" ] && sed -i -E -e 's/^(<!-- )?# (program|date|estimated search): .*/\1# \2: -/' \
            -e '/^<script id="viewer-library">$/,/^<\/script>$/{/^<script id="viewer-library">$/!{/^<\/script>$/!d}}' \
            "$work/run/$file"
    done
    expected_files=""
    [ -d "$golden/$name.files" ] && expected_files=$(cd "$golden/$name.files" && ls -A | sort)
    if [ "$update" = 1 ]; then
        rm -rf "$golden/$name.files"
        if [ -n "$written" ]; then
            mkdir -p "$golden/$name.files"
            (cd "$work/run" && cp $written "$golden/$name.files/")
        fi
    else
        [ "$written" = "$expected_files" ] ||
            problems+=("files written: [${written//$'\n'/ }], expected: [${expected_files//$'\n'/ }]")
        for file in $written; do
            expected=$golden/$name.files/$file
            [ -f "$expected" ] || continue
            if ! cmp -s "$expected" "$work/run/$file"; then
                mkdir -p "$golden/$name.files.new"
                cp "$work/run/$file" "$golden/$name.files.new/$file"
                problems+=("file $file differs: diff -u $expected $golden/$name.files.new/$file")
            fi
        done
    fi
    if [ ${#problems[@]} -gt 0 ] && [ "$update" != 1 ]; then
        failed=$((failed + 1))
        echo "FAIL $name: $prog $args"
        printf '    %s\n' "${problems[@]}"
    else
        echo "ok   $name"
    fi
    rm -rf "$work"
done <"$table"

[ "$failed" -eq 0 ] || exit 1
if [ "$ran" -eq 0 ] && [ "$skipped" -eq 0 ]; then
    echo "no case of $table matches: $*"
    exit 1
fi
[ "$ran" -eq 0 ] && [ "$skipped" -gt 0 ] && exit 77
exit 0
