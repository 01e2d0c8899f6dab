#!/usr/bin/env bash
# reproducible_test.sh DIST
# Builds the release packages a second time, from a copy of this tree in
# another folder (another path, another length, no git history: the time
# comes from SOURCE_DATE_EPOCH as a rebuilder passes it), and compares every
# artifact with the one in DIST byte for byte. For an archive that differs it
# names the members that differ.
# No pipe here ends its reader early (grep -q, head): under pipefail the
# writer's SIGPIPE would end the test without a word.
set -euo pipefail
trap 'echo "FAILED: line $LINENO: $BASH_COMMAND"' ERR
root="$(cd "$(dirname "$0")/../.." && pwd)"
if [ $# -ne 1 ]; then
    echo "usage: reproducible_test.sh DIST" >&2
    exit 2
fi
dist="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAILED: $*"
    exit 1
}
check() {
    echo "-- $*"
}

epoch="$(git -C "$root" log -1 --format=%ct)"
copy="$scratch/another/folder/gmtools-rebuilt"
check "rebuilding in $copy with SOURCE_DATE_EPOCH=$epoch"
mkdir -p "$copy"
# What the first build saw: the tracked files as they are and the new ones.
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} sh -c '[ -e "$1" ] && printf "%s\0" "$1" || true' _ {} |
    tar --null -T - -cf -) | tar -xf - -C "$copy"
SOURCE_DATE_EPOCH="$epoch" "$copy/scripts/release" >"$scratch/release.log" 2>&1 ||
    { tail -n 30 "$scratch/release.log"; fail "the second scripts/release failed"; }

# members ARCHIVE FOLDER: unpacks ARCHIVE into FOLDER.
members() {
    mkdir -p "$2"
    case "$1" in
    *.zip) unzip -q "$1" -d "$2" ;;
    *.tar.gz) tar -xzf "$1" -C "$2" ;;
    *.deb) dpkg-deb -R "$1" "$2" ;;
    esac
}
# listing ARCHIVE: its members with their modes, owners, times and order.
listing() {
    case "$1" in
    *.zip) TZ=UTC unzip -Z -T "$1" ;;
    *.tar.gz) TZ=UTC tar -tvzf "$1" ;;
    *.deb) TZ=UTC dpkg-deb -c "$1" && dpkg-deb -I "$1" ;;
    esac
}
differing=""
for f in $(cd "$dist" && ls); do
    [ -f "$copy/dist/$f" ] || fail "the rebuild has no $f"
    if cmp -s "$dist/$f" "$copy/dist/$f"; then
        check "$f: the same $(stat -c %s "$dist/$f") bytes"
        continue
    fi
    differing="$differing $f"
    if [ "$f" != SHA256SUMS ]; then
        members "$dist/$f" "$scratch/first/$f"
        members "$copy/dist/$f" "$scratch/second/$f"
        echo "   $f differs; members whose bytes differ: $(diff -rq "$scratch/first/$f" "$scratch/second/$f" | tr '\n' ' ' || true)"
        diff <(listing "$dist/$f") <(listing "$copy/dist/$f") >"$scratch/listing.diff" || true
        echo "   the listings (first <, rebuild >):"
        sed -n '1,20s/^/   /p' "$scratch/listing.diff"
    fi
done
[ "$(cd "$dist" && ls)" = "$(cd "$copy/dist" && ls)" ] ||
    fail "the rebuild made [$(cd "$copy/dist" && ls | tr '\n' ' ')], the first build [$(cd "$dist" && ls | tr '\n' ' ')]"
[ -z "$differing" ] || fail "not the same bytes:$differing"
echo "reproducible test passed"
