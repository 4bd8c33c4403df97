# shellcheck shell=bash
# Sourced by test.sh and scripts/test-armhf.sh:
#   phase NAME command...      runs a command and records its seconds and its processor seconds
#                              (user and system, of every process it started)
#   phase_bg NAME command...   the same, started beside what follows: its output goes to a log
#                              in $KQ_PHASE_LOGS (default: a folder of its own under /tmp)
#   phase_wait                 waits for the phases started so; prints the output of each that
#                              failed (and its log's path for the others); fails when one did
# The report prints when the script exits, also after a failure (after waiting for phases still
# running, whose failures it shows too).
kq_phases=()
kq_bg=()
kq_tick=$(getconf CLK_TCK)

# The processor time of the processes this shell has waited for, in ticks; read by a builtin, so
# /proc/self is this shell (a subshell's count starts at zero).
kq_cpu_ticks() {
  local stat fields
  read -r stat </proc/self/stat
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  kq_ticks=$((fields[13] + fields[14]))
}

phase() {
  local name=$1; shift
  local start=$SECONDS rc=0 cpu_file
  echo "== $name"
  cpu_file=$(mktemp)
  # In a subshell of its own, whose children's time is this command's alone (background phases
  # ending meanwhile are counted by their own subshells).
  (
    rc=0
    "$@" || rc=$?
    kq_cpu_ticks
    echo "$kq_ticks" >"$cpu_file"
    exit $rc
  ) || rc=$?
  local ticks
  ticks=$(cat "$cpu_file" 2>/dev/null || echo 0)
  rm -f "$cpu_file"
  kq_phases+=("$(printf '%6d s %7d s cpu  %s' $((SECONDS - start)) $((ticks / kq_tick)) "$name")")
  return $rc
}

phase_bg() {
  local name=$1; shift
  if [ -z "${KQ_PHASE_LOGS:-}" ]; then
    KQ_PHASE_LOGS=$(mktemp -d)
  fi
  mkdir -p "$KQ_PHASE_LOGS"
  local log
  log="$KQ_PHASE_LOGS/$(printf '%s' "$name" | tr -c 'A-Za-z0-9' '_' | cut -c1-60).log"
  echo "== $name: started beside what follows (output in ${log#"$PWD"/})"
  (
    trap - EXIT
    kq_phases=()
    rc=0
    phase "$name" "$@" >"$log" 2>&1 || rc=$?
    printf '%s\n' "${kq_phases[@]}" >"$log.time"
    exit $rc
  ) &
  kq_bg+=("$!"$'\t'"$name"$'\t'"$log")
}

phase_wait() {
  local status=0 entry pid name log rc
  for entry in ${kq_bg[@]+"${kq_bg[@]}"}; do
    IFS=$'\t' read -r pid name log <<<"$entry"
    rc=0
    wait "$pid" || rc=$?
    if [ -s "$log.time" ]; then
      kq_phases+=("$(cat "$log.time")")
    else
      kq_phases+=("$(printf '%6s s %7s s cpu  %s' '?' '?' "$name")")
    fi
    if [ $rc -eq 0 ]; then
      echo "== $name: passed (output in ${log#"$PWD"/})"
    else
      echo "== $name: FAILED (exit status $rc); its output ($log):"
      cat "$log"
      status=1
    fi
  done
  kq_bg=()
  return $status
}

kq_timing_report() {
  local rc=$?
  phase_wait || rc=1
  echo "== timing (wall seconds, processor seconds)"
  printf '%s\n' "${kq_phases[@]}"
  printf '%6d s  total\n' "$SECONDS"
  exit $rc
}
trap kq_timing_report EXIT
