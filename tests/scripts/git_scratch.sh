# What the tests of the scripts that work on a git tree share, sourced by them: the source
# tree, a scratch folder removed at the exit, git without the machine's own configuration (the
# test exits 77, saying why, without git), and the faults counted and told at the end.
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
command -v git >/dev/null || {
  echo "SKIPPED: git is not installed"
  exit 77
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
failures=0
fault() {
  echo "FAULT: $*"
  failures=$((failures + 1))
}
# verdict TEXT: fails with the number of faults, or says TEXT.
verdict() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures faults"
    exit 1
  fi
  echo "$1"
}
