# shellcheck shell=bash
# Sourced by test.sh: `phase NAME command...` runs a command and records its seconds; the report
# prints when the script exits, also after a failure.
kq_phases=()
phase() {
  local name=$1; shift
  local start=$SECONDS
  echo "== $name"
  local rc=0
  "$@" || rc=$?
  kq_phases+=("$(printf '%6d s  %s' $((SECONDS - start)) "$name")")
  return $rc
}
kq_timing_report() {
  echo "== timing"
  printf '%s\n' "${kq_phases[@]}"
  printf '%6d s  total\n' "$SECONDS"
}
trap kq_timing_report EXIT
