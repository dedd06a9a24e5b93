# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the rebuild checks: the one way both the Debian packages and the Windows release are
# built a second time, so that a difference in the bytes can only come from the build itself.
#
#   rebuild_elsewhere <scratch folder> <log file> <command...>
#
# Copies the tree as it is checked out (edits included: the files git tracks or would track) to a
# folder under <scratch folder> with a longer path than most, so that a leaked folder name would
# change the bytes it sits in; dates every file years back; then runs <command> there with another
# umask, locale and time zone, its output in <log file>. Sets `copy` to the copy's folder. Fails,
# with the log's end, when the command does.
rebuild_elsewhere() {
    local scratch=$1 log=$2
    shift 2
    copy=$scratch/another/folder/for/quellmark-rebuilt
    mkdir -p "$copy"
    git ls-files -z --cached --others --exclude-standard |
        tar --null -T - -cf - | tar -xf - -C "$copy"
    find "$copy" -exec touch --no-dereference --date='2001-02-03 04:05:06 UTC' {} +
    (cd "$copy" && umask 0002 && LC_ALL=C LANG=C TZ=Pacific/Kiritimati "$@") >"$log" 2>&1 ||
        { tail -n 40 "$log" >&2; fail "the second build failed"; }
}
