# The steps of an install script: each says in one line what it does; what the tools print goes to
# a log, whose last 30 lines are shown (and the script stops) only when a step fails.
# Sourced; `steps_begin NAME` first (NAME starts every line), `steps_end` when all went well.
steps_begin() {
  step_name=$1
  step_log=$(mktemp "${TMPDIR:-/tmp}/slots-$1-XXXXXX")
}
step() {
  local what=$1
  shift
  echo "$step_name: $what"
  if ! "$@" >>"$step_log" 2>&1; then
    echo "$step_name: $what failed; it said:" >&2
    tail -n 30 "$step_log" >&2
    echo "$step_name: all of it is in $step_log" >&2
    exit 1
  fi
}
steps_end() {
  rm -f "$step_log"
}
