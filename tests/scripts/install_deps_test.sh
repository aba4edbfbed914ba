#!/usr/bin/env bash
# The decisions of scripts/install-deps, with apt simulated: fake apt-get, dpkg-query, dpkg
# and id come first on PATH, keep the machine's packages in a folder of this test's own and
# write down every call that would change the machine. Each case says what the machine has
# and which groups are asked for, and checks what was done, what was said and the status.
#
#   install_deps_test.sh
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fakes=$work/bin
mkdir "$fakes"

# The fakes read the machine from $FAKE_MACHINE: installed (one package a line), foreign
# (dpkg's foreign architectures), uid, plan (what `apt-get install -s` prints) and
# plan-status; they append each call that changes something to $FAKE_MACHINE/calls.
cat >"$fakes/dpkg-query" <<'FAKE'
#!/bin/sh
package=$(eval echo "\${$#}")
grep -qxF "$package" "$FAKE_MACHINE/installed" || exit 1
printf 'install ok installed'
FAKE
cat >"$fakes/dpkg" <<'FAKE'
#!/bin/sh
case $1 in
  --print-foreign-architectures) cat "$FAKE_MACHINE/foreign" ;;
  *) echo "dpkg $*" >>"$FAKE_MACHINE/calls" ;;
esac
FAKE
cat >"$fakes/apt-get" <<'FAKE'
#!/bin/sh
case " $* " in
  *" -s "*) cat "$FAKE_MACHINE/plan"; exit "$(cat "$FAKE_MACHINE/plan-status")" ;;
  *) echo "apt-get $*" >>"$FAKE_MACHINE/calls" ;;
esac
FAKE
cat >"$fakes/id" <<'FAKE'
#!/bin/sh
cat "$FAKE_MACHINE/uid"
FAKE
chmod +x "$fakes"/*

# Everything the groups name, but for the packages given.
all_but() {
  sed -n "/<<'TABLE'$/,/^TABLE$/p" "$source_dir/scripts/install-deps" | awk 'NF > 2 { print $2 }' |
    grep -vxF -f <(printf '%s\n' "$@" '-')
}

failures=0
# run CASE GROUPS: runs install-deps on the machine of $machine with the environment given
# before it, into $machine/out and $machine/err; $machine/status is its exit status.
run() {
  local name=$1
  shift
  echo "== $name"
  set +e
  env PATH="$fakes:$PATH" FAKE_MACHINE="$machine" "$@" "$source_dir/scripts/install-deps" \
    ${groups} >"$machine/out" 2>"$machine/err"
  echo $? >"$machine/status"
  set -e
}
fault() {
  echo "FAULT ($scenario): $*"
  sed 's/^/  out: /' "$machine/out"
  sed 's/^/  err: /' "$machine/err"
  failures=$((failures + 1))
}
expect_status() { [ "$(cat "$machine/status")" = "$1" ] || fault "status $(cat "$machine/status"), not $1"; }
expect_calls() {
  local want
  want=$(printf '%s\n' "$@")
  [ "$(cat "$machine/calls")" = "$want" ] || fault "calls were
$(cat "$machine/calls")
not
$want"
}
expect_said() { grep -qF -- "$2" "$machine/$1" || fault "$1 does not say: $2"; }
expect_quiet() { [ ! -s "$machine/out" ] && [ ! -s "$machine/err" ] || fault "something was said"; }

# new_machine MISSING...: a root machine that lacks the packages named, an empty plan.
new_machine() {
  machine=$work/$scenario
  mkdir "$machine"
  all_but "$@" >"$machine/installed"
  : >"$machine/foreign"
  : >"$machine/calls"
  echo 0 >"$machine/uid"
  : >"$machine/plan"
  echo 0 >"$machine/plan-status"
}
plan() { printf '%s\n' "$@" >"$machine/plan"; }

new_lines='Inst libgtest-dev (1.12.1-0.2 Debian:12.11/oldstable [amd64])
Inst locales (2.36-9+deb12u15 Debian-Security:12/oldstable-security [all])'
update_line='Inst libc6 [2.36-9+deb12u14] (2.36-9+deb12u15 Debian-Security:12/oldstable-security [amd64])'
install_line='apt-get install -y -qq --no-install-recommends libgtest-dev locales'

scenario=nothing-missing groups=test
new_machine
run "$scenario"
expect_status 0 && expect_calls && expect_quiet

scenario=packages-missing groups=test
new_machine libgtest-dev locales
plan "$new_lines"
run "$scenario"
expect_status 0
expect_calls 'apt-get update -qq' "$install_line"
expect_said out '  libgtest-dev: GoogleTest, the tests'"'"' framework'
expect_said out '  locales 2.36-9+deb12u15'
grep -q upgrading "$machine/out" && fault "an upgrade is named where there is none"

scenario=an-update-apt-needs groups=test
new_machine libgtest-dev locales
plan "$new_lines" "$update_line"
run "$scenario"
expect_status 0
expect_calls 'apt-get update -qq' "$install_line"
expect_said out 'and upgrading, for them (INSTALL_DEPS_UPGRADE=0 would refuse):'
expect_said out '  libc6 2.36-9+deb12u14 -> 2.36-9+deb12u15'

scenario=an-update-refused groups=test
new_machine libgtest-dev locales
plan "$new_lines" "$update_line"
run "$scenario" INSTALL_DEPS_UPGRADE=0
expect_status 1
expect_calls 'apt-get update -qq'
expect_said err '  libc6 2.36-9+deb12u14 -> 2.36-9+deb12u15'
expect_said err 'Nothing was installed, as INSTALL_DEPS_UPGRADE=0 asks.'

scenario=a-foreign-architecture groups=cross-arm64
new_machine libedit-dev:arm64
plan 'Inst libedit-dev:arm64 (3.1-20221030-2 Debian:12.11/oldstable [arm64])'
run "$scenario"
expect_status 0
expect_calls 'dpkg --add-architecture arm64' 'apt-get update -qq' \
  'apt-get install -y -qq --no-install-recommends libedit-dev:arm64'
expect_said out 'adding the architecture arm64 to dpkg (multiarch)'

scenario=a-foreign-architecture-already-there groups=cross-arm64
new_machine libedit-dev:arm64
echo arm64 >"$machine/foreign"
run "$scenario"
expect_status 0
expect_calls 'apt-get update -qq' 'apt-get install -y -qq --no-install-recommends libedit-dev:arm64'

scenario=a-foreign-architecture-taken-back groups=cross-arm64
new_machine libedit-dev:arm64
plan 'Inst libc6 [2.36-9+deb12u14] (2.36-9+deb12u15 Debian-Security:12/oldstable-security [amd64])' \
  'Inst libc6:arm64 (2.36-9+deb12u15 Debian-Security:12/oldstable-security [arm64])'
run "$scenario" INSTALL_DEPS_UPGRADE=0
expect_status 1
expect_calls 'dpkg --add-architecture arm64' 'apt-get update -qq' 'dpkg --remove-architecture arm64' \
  'apt-get update -qq'

scenario=not-root groups=test
new_machine libgtest-dev locales
echo 1000 >"$machine/uid"
run "$scenario"
expect_status 1
expect_calls
expect_said err '  sudo apt-get update && sudo apt-get install --no-install-recommends libgtest-dev locales'

scenario=not-root-nothing-missing groups=test
new_machine
echo 1000 >"$machine/uid"
run "$scenario"
expect_status 0 && expect_calls && expect_quiet

scenario=no-install-deps groups=test
new_machine libgtest-dev locales
run "$scenario" NO_INSTALL_DEPS=1
expect_status 0
expect_calls
expect_said err '  locales: the sources localedef builds a test'"'"'s character set from'

scenario=no-install-deps-zero groups=test
new_machine libgtest-dev
plan 'Inst libgtest-dev (1.12.1-0.2 Debian:12.11/oldstable [amd64])'
run "$scenario" NO_INSTALL_DEPS=0
expect_status 0
expect_calls 'apt-get update -qq' 'apt-get install -y -qq --no-install-recommends libgtest-dev'

scenario=apt-cannot groups=build
new_machine libedit-dev
plan 'E: Unable to locate package libedit-dev'
echo 100 >"$machine/plan-status"
run "$scenario"
expect_status 1
expect_calls 'apt-get update -qq'
expect_said err 'apt cannot install these packages'

scenario=only-the-groups-asked groups=build
new_machine libgtest-dev clang-format
run "$scenario"
expect_status 0 && expect_calls && expect_quiet

[ "$failures" -eq 0 ] || {
  echo "$failures faults"
  exit 1
}
echo "every case as expected"
