#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks of the installed application, run by CTest against a fresh install into a scratch DESTDIR
# or against the Debian package unpacked into one.
#   packaging_checks.sh install   <build dir> <destdir>
#   packaging_checks.sh unpack    <package .deb> <destdir>
#   packaging_checks.sh debug-symbols <package .deb> <debug-symbol package .deb> <scratch dir>
#   packaging_checks.sh layout    <destdir> <prefix> <app id> <version> <source dir>
#   packaging_checks.sh desktop   <destdir> <prefix> <app id>
#   packaging_checks.sh metainfo  <destdir> <prefix> <app id>
#   packaging_checks.sh manual    <destdir> <prefix> <app id>
#   packaging_checks.sh copyright <destdir> <prefix> <app id> <source dir>
#   packaging_checks.sh program   <destdir> <prefix> <app id> <window probe> <scratch dir>
#   packaging_checks.sh arguments <destdir> <prefix> <app id> <version> <scratch dir>
#   packaging_checks.sh cleanup   <destdir>
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

need_tool() {
    command -v "$1" >/dev/null || fail "$1 is not installed (Debian package $2)"
}

# The data files hold CR LF lines; the lists hold the lines without their ends.
lines_of() {
    awk '{ sub(/\r$/, ""); print }' "$1"
}

# Width and height from a PNG's IHDR chunk, as "WxH".
png_size() {
    local header
    header=$(od -An -tx1 -j0 -N24 "$1" | tr -d ' \n')
    [[ ${header:0:16} == 89504e470d0a1a0a ]] || fail "$1 is not a PNG file"
    echo "$((16#${header:32:8}))x$((16#${header:40:8}))"
}

# The four data files, named by the build, in the order the window fills List1, List3, List4 and
# List5; then the help page.
read -r -a lists_files <<<"${QUELLMARK_DATA_FILES:?the build names the data files}"
data_files=("${lists_files[@]}" index.html)

cmd=$1
shift
case $cmd in
install)
    build=$1 destdir=$2
    rm -rf "$destdir"
    DESTDIR=$destdir cmake --install "$build"
    ;;

unpack)
    deb=$1 destdir=$2
    rm -rf "$destdir"
    dpkg-deb -x "$deb" "$destdir"
    ;;

debug-symbols)
    deb=$1 dbgsym=$2 scratch=$3
    need_tool readelf binutils
    rm -rf "$scratch"
    mkdir -p "$scratch"
    dpkg-deb -x "$deb" "$scratch/program"
    dpkg-deb -x "$dbgsym" "$scratch/symbols"
    program=$scratch/program/usr/lib/quellmark/quellmark
    build_id() {
        readelf -n "$1" 2>/dev/null | awk '$1 == "Build" && $2 == "ID:" { print $3 }'
    }
    sections() {
        readelf -S -W "$1" 2>/dev/null | awk '$1 == "[" { $1 = $1 $2 } { print $2 }'
    }
    id=$(build_id "$program")
    [[ $id =~ ^[0-9a-f]{40}$ ]] || fail "the packaged program carries no GNU build id ('$id')"
    if grep -qxE '\.debug_info|\.symtab' <(sections "$program"); then
        fail "the packaged program is not stripped: $(sections "$program" | grep -E 'debug|symtab' | xargs)"
    fi

    # Debian's debuggers find the symbols by the program's build id.
    symbols=$scratch/symbols/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    [[ -f $symbols ]] ||
        fail "the debug-symbol package holds no usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
    [[ $(build_id "$symbols") == "$id" ]] || fail "the debug symbols were built with another build id"
    for section in .debug_info .debug_line .symtab; do
        grep -qx -- "$section" <(sections "$symbols") || fail "the debug symbols have no $section"
    done
    # They name the program's functions, and its sources by their paths in the tree.
    awk '$4 == "FUNC" && $8 == "main" { found = 1 } END { exit !found }' \
        <(readelf -s -W "$symbols" 2>/dev/null) || fail "the debug symbols do not name the function main"
    grep -q ' \./src/main\.cpp$' <(readelf -z -p .debug_line_str "$symbols" 2>/dev/null) ||
        fail "the debug symbols' line tables do not name ./src/main.cpp"

    [[ $(dpkg-deb -f "$dbgsym" Package) == quellmark-dbgsym ]] ||
        fail "the debug-symbol package is not named quellmark-dbgsym"
    [[ $(dpkg-deb -f "$dbgsym" Build-Ids) == "$id" ]] ||
        fail "the debug-symbol package's Build-Ids field does not name the program's build id $id"
    version=$(dpkg-deb -f "$deb" Version)
    [[ $(dpkg-deb -f "$dbgsym" Depends) == "quellmark (= $version)" ]] ||
        fail "the debug symbols do not depend on quellmark $version exactly"

    # The package's files: root's, written by no one else (a link's own mode means nothing), no newer than its changelog's newest
    # entry, as dpkg-deb clamps them.
    newest=$(gzip -dc "$scratch/program/usr/share/doc/quellmark/changelog.gz" |
        awk '/^ -- / { sub(/^.*>  /, ""); print; exit }')
    epoch=$(date -d "$newest" +%s)
    for package in "$deb" "$dbgsym"; do
        dpkg-deb --fsys-tarfile "$package" | tar -tv --numeric-owner --full-time >"$scratch/list"
        while read -r mode owner _ day time name; do
            [[ $owner == 0/0 ]] || fail "$name in $(basename "$package") is owned by $owner, not root"
            [[ $mode == l* || ($mode != ?????w* && $mode != ????????w*) ]] ||
                fail "$name in $(basename "$package") is writable by others ($mode)"
            (($(date -d "$day $time UTC" +%s) <= epoch)) ||
                fail "$name in $(basename "$package") is dated $day $time, after the changelog's $newest"
        done <"$scratch/list"
    done
    rm -rf "$scratch"
    ;;

layout)
    destdir=$1 prefix=$2 id=$3 version=$4 source=$5
    root=$destdir$prefix
    program_dir=$root/lib/quellmark

    # Exactly these files and no others (a stray library, test or header would show up here).
    expected=(
        bin/quellmark
        lib/quellmark/quellmark
        "${data_files[@]/#/lib/quellmark/}"
        "share/applications/$id.desktop"
        "share/metainfo/$id.metainfo.xml"
        "share/icons/hicolor/scalable/apps/$id.svg"
        "share/icons/hicolor/48x48/apps/$id.png"
        "share/icons/hicolor/256x256/apps/$id.png"
        share/doc/quellmark/copyright
        share/doc/quellmark/changelog.gz
        share/man/man1/quellmark.1.gz
        share/lintian/overrides/quellmark
    )
    diff -u <(printf '%s\n' "${expected[@]}" | sort) \
        <(cd "$root" && find . \( -type f -o -type l \) -printf '%P\n' | sort) ||
        fail "the installed files differ from the expected layout (- expected, + installed)"

    [[ -f $program_dir/quellmark && -x $program_dir/quellmark ]] ||
        fail "lib/quellmark/quellmark is not an executable file"
    for name in "${data_files[@]}"; do
        cmp "$source/data/$name" "$program_dir/$name" || fail "$name was not installed byte for byte"
    done

    link=$root/bin/quellmark
    [[ -L $link ]] || fail "bin/quellmark is not a symlink"
    target=$(readlink "$link")
    [[ $target == ../lib/quellmark/quellmark ]] ||
        fail "bin/quellmark points to '$target', not to ../lib/quellmark/quellmark"
    [[ $(readlink -f "$link") == $(readlink -f "$program_dir/quellmark") ]] ||
        fail "bin/quellmark does not resolve to the installed executable"

    desktop=$root/share/applications/$id.desktop
    grep -qx 'Exec=quellmark' "$desktop" || fail "the desktop entry does not start quellmark"
    grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"

    metainfo=$root/share/metainfo/$id.metainfo.xml
    grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $id.desktop"
    newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
    [[ $newest == "$version" ]] ||
        fail "the newest release in the metainfo is '$newest', the project is $version: add a release entry"

    # The changelog and the manual page speak of the version that is installed.
    changelog=$(gzip -dc "$root/share/doc/quellmark/changelog.gz" | head -n 1)
    [[ $changelog == "quellmark ($version) "* ]] ||
        fail "the changelog's newest entry is '$changelog', the project is $version: add an entry"
    manual=$(gzip -dc "$root/share/man/man1/quellmark.1.gz" | grep '^\.TH')
    [[ $manual == *"\"Quellmark $version\""* ]] ||
        fail "the manual page's title line '$manual' does not name Quellmark $version"

    icons=$root/share/icons/hicolor
    cmp "$source/src/app/icons/quellmark.svg" "$icons/scalable/apps/$id.svg" ||
        fail "the scalable icon is not the program's SVG"
    for size in 48 256; do
        got=$(png_size "$icons/${size}x${size}/apps/$id.png")
        [[ $got == "${size}x${size}" ]] || fail "the ${size}x${size} icon is $got"
    done
    ;;

desktop)
    destdir=$1 prefix=$2 id=$3
    need_tool desktop-file-validate desktop-file-utils
    output=$(desktop-file-validate "$destdir$prefix/share/applications/$id.desktop" 2>&1) ||
        fail "desktop-file-validate: $output"
    # Errors fail the command already; warnings are faults of ours too.
    if grep -qi 'warning' <<<"$output"; then
        fail "desktop-file-validate: $output"
    fi
    [[ -z $output ]] || echo "$output"
    ;;

manual)
    destdir=$1 prefix=$2
    need_tool man man-db
    page=$destdir$prefix/share/man/man1/quellmark.1.gz
    # As lintian reads it: every warning of groff's is a fault of the page.
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$destdir/man-warnings")
    [[ ! -s $destdir/man-warnings ]] || fail "man warns about quellmark(1): $(cat "$destdir/man-warnings")"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES; do
        grep -q "^$section" <<<"$text" || fail "quellmark(1) has no $section section"
    done
    for named in --help --version bundle.key index.html 'Quellmark bundle key'; do
        grep -qF -- "$named" <<<"$text" || fail "quellmark(1) does not mention $named"
    done
    ;;

metainfo)
    destdir=$1 prefix=$2 id=$3
    need_tool appstreamcli appstream
    appstreamcli validate --no-net --strict --explain \
        "$destdir$prefix/share/metainfo/$id.metainfo.xml"
    ;;

copyright)
    destdir=$1 prefix=$2 id=$3 source=$4
    root=$destdir$prefix
    copyright=$root/share/doc/quellmark/copyright
    [[ -f $copyright ]] || fail "share/doc/quellmark/copyright is not installed"
    format='Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'
    [[ $(head -n 1 "$copyright") == "$format" ]] ||
        fail "the copyright file does not open with Debian's machine-readable Format line"
    grep -qx 'Upstream-Name: Quellmark' "$copyright" || fail "the copyright file names no Upstream-Name"

    # A field of the paragraph whose first line is the given one (paragraphs are split by blank lines).
    field_of() {
        awk -v first="$2" -v name="$3: " 'BEGIN { RS = ""; FS = "\n" }
            $1 == first { for (i = 1; i <= NF; i++) if (index($i, name) == 1) print substr($i, length(name) + 1) }' "$1"
    }
    licence=$(field_of "$copyright" 'Files: *' License)
    [[ -n $licence ]] || fail "the copyright file has no Files: * paragraph with a License"
    [[ -n $(field_of "$copyright" 'Files: *' Copyright) ]] ||
        fail "the Files: * paragraph names no copyright holder"
    # A short name needs a paragraph of its own that gives the notice and where the full text lies.
    awk -v first="License: $licence" 'BEGIN { RS = "" } index($0, first "\n") == 1' "$copyright" |
        grep -q 'found in "/usr/share/common-licenses/GPL-3"' ||
        fail "no licence paragraph for $licence points at /usr/share/common-licenses/GPL-3"

    [[ $licence == GPL-3.0-or-later ]] || fail "the package is licensed '$licence', not GPL-3.0-or-later"
    metainfo=$root/share/metainfo/$id.metainfo.xml
    grep -q "<project_license>$licence</project_license>" "$metainfo" ||
        fail "the metainfo's project_license is not $licence, the licence the package names"
    grep -q 'Version 3, 29 June 2007' "$source/LICENSE" ||
        fail "LICENSE does not hold the GNU GPL version 3"
    ;;

program)
    destdir=$1 prefix=$2 id=$3 probe=$4 scratch=$5
    root=$destdir$prefix
    program_dir=$(readlink -f "$root/lib/quellmark")
    rm -rf "$scratch"
    mkdir -p "$scratch/report" "$scratch/cwd" "$scratch/home" "$scratch/runtime"
    chmod 0700 "$scratch/runtime"

    # Started through the symlink, from an empty working folder, with a home of its own: the data
    # files can only come from the folder of the real executable, or from the user's own data
    # folder. The platform comes as Qt's own option, with no display around: the command line must
    # hand it on to the window. Each run's lists land in the report folder it is given.
    run_installed() {
        local report=$1
        rm -rf "$report"
        mkdir -p "$report"
        (cd "$scratch/cwd" &&
            env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$scratch/home" \
                XDG_DATA_HOME="$scratch/home/data" XDG_CONFIG_HOME="$scratch/home/config" \
                XDG_RUNTIME_DIR="$scratch/runtime" QT_LOGGING_RULES='qt.qpa.*=false' \
                ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:detect_leaks=0" \
                LD_PRELOAD="$probe" QUELLMARK_PROBE_DIR="$report" \
                timeout 60 "$root/bin/quellmark" -platform offscreen) ||
            fail "the installed program did not start and show its window (exit status $?)"
    }
    run_installed "$scratch/report"

    mapfile -t program <"$scratch/report/program.txt"
    [[ ${program[0]} == "$program_dir" ]] ||
        fail "the program took '${program[0]}' for its folder, not $program_dir"
    [[ ${program[1]} == "$id" ]] ||
        fail "the program's desktop file name is '${program[1]}', the desktop entry is $id"

    check_list() {
        local report=$1 list=$2 file=$3
        [[ -s $file ]] || fail "$file is empty"
        diff -u <(lines_of "$file") "$report/$list.txt" ||
            fail "$list does not hold the lines of $file (- file, + list)"
    }
    lists=(List1 List3 List4 List5)
    for i in 0 1 2 3; do
        check_list "$scratch/report" "${lists[i]}" "$program_dir/${lists_files[i]}"
    done
    [[ ! -s $scratch/report/List2.txt ]] || fail "the bundle list is not empty at start"

    # The user's own copy of one data file, in their data folder, takes that file's place alone;
    # the installed files stay as they are.
    own=$scratch/home/data/quellmark
    mkdir -p "$own"
    printf 'http://mine.example.org/\r\nhttp://also-mine.example.org/\r\n' >"$own/${lists_files[2]}"
    installed_before=$(cd "$program_dir" && sha256sum "${data_files[@]}")
    run_installed "$scratch/report-own"
    check_list "$scratch/report-own" List4 "$own/${lists_files[2]}"
    for i in 0 1 3; do
        check_list "$scratch/report-own" "${lists[i]}" "$program_dir/${lists_files[i]}"
    done
    [[ $(cd "$program_dir" && sha256sum "${data_files[@]}") == "$installed_before" ]] ||
        fail "running with the user's own list changed the installed files"
    rm -rf "$scratch"
    ;;

arguments)
    destdir=$1 prefix=$2 id=$3 version=$4 scratch=$5
    rm -rf "$scratch"
    mkdir -p "$scratch/home" "$scratch/runtime"
    chmod 0700 "$scratch/runtime"
    program=$destdir$prefix/bin/quellmark
    # Qt names the program in the usage line as it was started.
    usage="Usage: $program [options]"

    # One row a command line: exit status | stdout's first line | stderr's first line | arguments.
    # A refused command line prints nothing on stdout and, on stderr, the reason and the usage line.
    # Each runs with no display at all, as over ssh or on a console: answering needs none. A command
    # line that went on to build the window aborts there for want of a display, or, where one is
    # found after all, runs into the timeout, since the window never closes by itself.
    cases=(
        "0|$usage||--help"
        "0|$usage||-h"
        "0|Quellmark $version||--version"
        "0|Quellmark $version||-v"
        "0|Quellmark $version||-platform offscreen --version"
        "0|Quellmark $version||-reverse -style=fusion --version"
        "0|$usage||-stylesheet none.qss -h"
        "2||quellmark: Unknown option 'frobnicate'.|-platform xcb --frobnicate"
        "2||quellmark: Unknown option 'frobnicate'.|--frobnicate"
        "2||quellmark: Unknown option 'x'.|-x"
        "2||quellmark: Unexpected argument 'sites.bundle'.|sites.bundle"
        "2||quellmark: Unexpected argument 'sites.bundle'.|--help sites.bundle"
    )
    for row in "${cases[@]}"; do
        IFS='|' read -r want_status want_out want_err args <<<"$row"
        read -ra argv <<<"$args"
        status=0
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$scratch/home" \
            XDG_DATA_HOME="$scratch/home/data" XDG_CONFIG_HOME="$scratch/home/config" \
            XDG_RUNTIME_DIR="$scratch/runtime" \
            timeout 30 "$program" "${argv[@]}" \
            >"$scratch/out" 2>"$scratch/err" || status=$?
        [[ $status != 124 ]] || fail "quellmark $args did not exit: it started its window"
        [[ $status == "$want_status" ]] ||
            fail "quellmark $args exited with $status, not $want_status; stderr: $(cat "$scratch/err")"
        [[ $(head -n 1 "$scratch/out") == "$want_out" ]] ||
            fail "quellmark $args printed '$(head -n 1 "$scratch/out")' first, not '$want_out'"
        if [[ $want_status == 0 ]]; then
            [[ ! -s $scratch/err ]] || fail "quellmark $args wrote to stderr: $(cat "$scratch/err")"
        else
            [[ ! -s $scratch/out ]] || fail "quellmark $args wrote to stdout: $(cat "$scratch/out")"
            diff -u <(printf '%s\n' "$want_err" "$usage") "$scratch/err" ||
                fail "quellmark $args did not give its reason and the usage line on stderr"
        fi
        if [[ $args == --help || $args == -h ]]; then
            grep -q -- '-v, --version' "$scratch/out" || fail "quellmark $args does not list --version"
            grep -q -- '-h, --help' "$scratch/out" || fail "quellmark $args does not list --help"
        fi
    done
    rm -rf "$scratch"
    ;;

cleanup)
    rm -rf "$1"
    ;;

*)
    fail "unknown check '$cmd'"
    ;;
esac
