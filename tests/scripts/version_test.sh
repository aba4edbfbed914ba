#!/usr/bin/env bash
# The version that names a tree (scripts/version --tree) and the tarball that make dist names
# with it, in a history of the project's shape made here with known dates: the commit that
# sets VERSION with its NEWS.md section is the release, every other one is named after the
# release it follows, with its date in UTC and its hash; a merge that brings the new VERSION
# onto main is main's release; a clone too shallow to tell, and a tree without git, are named
# as they can be.
#
#   version_test.sh
#
# Exits 77, saying why, without git.
set -euo pipefail
source "$(dirname "$0")/git_scratch.sh"
repo=$work/repo
mkdir -p "$repo/scripts"
cp "$source_dir/scripts/version" "$source_dir/scripts/dist" "$repo/scripts/"
export GIT_AUTHOR_NAME=tester GIT_AUTHOR_EMAIL=tester@example.org GIT_COMMITTER_NAME=tester \
  GIT_COMMITTER_EMAIL=tester@example.org
git -C "$repo" init -q -b main
# commit DATE MESSAGE [VERSION NEWS-SECTION]: a commit of that date, with VERSION and the
# first section of NEWS.md changed when they are given.
commit() {
  if [ $# -gt 2 ]; then
    echo "$3" >"$repo/VERSION"
    printf '# news\n\n## %s\n\n- %s\n' "$4" "$2" >"$repo/NEWS.md"
  fi
  mkdir -p "$repo/changes"
  echo "$2" >"$repo/changes/$1"
  git -C "$repo" add -A
  GIT_COMMITTER_DATE=$1 GIT_AUTHOR_DATE=$1 git -C "$repo" commit -q -m "$2"
}
# expect WANT [DIR]: the version --tree gives there.
expect() {
  local got
  got=$("${2:-$repo}/scripts/version" --tree)
  [ "$got" = "$1" ] || fault "$(git -C "${2:-$repo}" log -1 --format=%s 2>/dev/null): $got, not $1"
}
snapshot() { echo "$1+git$2.$(git -C "$repo" rev-parse HEAD | cut -c1-10)"; }

commit 2026-05-16T23:00:00+0000 "the first release" 1.0.0 1.0.0
expect 1.0.0
# Five past midnight in Rome is still the 2nd in UTC.
commit 2026-06-03T00:05:00+0100 "a change after it"
expect "$(snapshot 1.0.0 20260602)"
commit 2026-06-03T12:00:00+0000 "the next version, not yet released" 1.1.0 "Not yet released"
expect "$(snapshot 1.1.0 20260603)"
commit 2026-06-03T13:00:00+0000 "its news named, VERSION unchanged" 1.1.0 1.1.0
expect "$(snapshot 1.1.0 20260603)"

# A release made on a branch and merged into main: the branch's commit is the release, and so
# is the merge, which brings the new VERSION onto main; what follows is not.
git -C "$repo" checkout -q -b release
commit 2026-06-04T09:00:00+0000 "release 1.2.0" 1.2.0 1.2.0
expect 1.2.0
release=$(git -C "$repo" rev-parse HEAD)
git -C "$repo" checkout -q main
commit 2026-06-04T09:10:00+0000 "meanwhile on main"
GIT_COMMITTER_DATE=2026-06-04T09:20:00+0000 git -C "$repo" merge -q --no-ff -m "merge" release
expect 1.2.0
commit 2026-06-04T09:30:00+0000 "after the merge"
after=$(snapshot 1.2.0 20260604)
expect "$after"

# make dist: the tarball and its folder carry the tree's version, and so does --orig.
(cd "$work" && "$repo/scripts/dist" . >/dev/null && "$repo/scripts/dist" --orig . >/dev/null 2>&1)
[ -f "$work/jdconvert-$after.tar.gz" ] || fault "no jdconvert-$after.tar.gz: $(ls "$work")"
[ -f "$work/jdconvert_$after.orig.tar.gz" ] || fault "no jdconvert_$after.orig.tar.gz: $(ls "$work")"
cmp -s "$work/jdconvert-$after.tar.gz" "$work/jdconvert_$after.orig.tar.gz" || fault "dist and orig differ"
tar -tzf "$work/jdconvert-$after.tar.gz" | grep -qx "jdconvert-$after/VERSION" || fault "no jdconvert-$after/ in the tarball"

# A fresh clone names each commit as the project's own clone does; a shallow one cannot see
# that the release set VERSION.
git clone -q "$repo" "$work/clone"
expect "$after" "$work/clone"
git -C "$work/clone" checkout -q "$release"
expect 1.2.0 "$work/clone"
git clone -q --depth 1 --branch release "file://$repo" "$work/shallow"
expect "1.2.0+git20260604.${release:0:10}" "$work/shallow"

# Outside git (an unpacked tarball), VERSION's.
mkdir "$work/unpacked"
tar -xzf "$work/jdconvert-$after.tar.gz" -C "$work/unpacked"
expect 1.2.0 "$work/unpacked/jdconvert-$after"

verdict "every tree named as expected"
