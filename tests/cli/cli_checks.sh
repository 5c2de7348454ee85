# Sourced by the command-line test scripts, once the array `tool` holds the program under test
# (with its runner first, if any): makes a scratch folder $work, current and removed at the
# end, and gives check, run, keep, unchanged and finish.

# The messages checked are the English ones, whatever the environment's language. Wine takes
# its code page from LC_CTYPE, which the caller may have set, and its display language from
# LC_MESSAGES; the program reads the same variables.
case ${tool[-1]} in
  *.exe) unset LC_ALL; export LC_MESSAGES=C ;;
  *) export LC_ALL=C ;;
esac

work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
passes=0

check() {  # check LABEL CONDITION...: a failure is named with the last run's status and stderr
  local label=$1; shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "FAIL: $label (exit ${rc-none}; stderr: $(cat "$work/err.log" 2>/dev/null))"
    failures=$((failures + 1))
  fi
}

# Called first thing after a run of the program: sets rc from the run's status, and out and
# err from $work/out.log and $work/err.log, in which a Windows program's CR LF become LF.
ran() {
  rc=$?
  case ${tool[-1]} in *.exe) sed -i 's/\r$//' "$work/out.log" "$work/err.log" ;; esac
  out=$(cat "$work/out.log")
  err=$(cat "$work/err.log")
}

# True when the last run failed in Wine rather than in the program: Wine's client lost its
# server as it started (now and then, on a busy machine), or the run failed without a word on
# either output, which the program itself never does, or Wine's process died of SIGSEGV, as
# it now and then does on its way out once GStreamer has read a recording (a fault in the
# program itself ends it with Windows' status, not with a Linux signal).
wine_failed() {  # wine_failed STATUS
  case ${tool[-1]} in *.exe) ;; *) return 1 ;; esac
  grep -q '^wine client error:' "$work/err.log" && return 0
  [ "$1" -eq 139 ] && return 0
  [ "$1" -ne 0 ] && [ "$1" -ne 124 ] && [ ! -s "$work/err.log" ] && [ ! -s "$work/out.log" ]
}

# run_command COMMAND...: with no input and the two logs as output; returns its status. A
# run that hangs is stopped after run_seconds (60 unless set before) and gives 124. A run
# that failed in Wine is started once more, and says so.
run_command() {
  local status attempt
  for attempt in 1 2; do
    timeout "${run_seconds:-60}" "$@" </dev/null >"$work/out.log" 2>"$work/err.log"
    status=$?
    wine_failed "$status" && [ "$attempt" -eq 1 ] || break
    echo "note: started again after exit $status in Wine: $(cat "$work/err.log")"
  done
  return "$status"
}

# run ARGS...: the program with ARGS, from the current folder.
run() {
  run_command "${tool[@]}" "$@"
  ran
}

keep() {  # keep FILE...: a copy of each, FILE.orig, for unchanged
  local file
  for file in "$@"; do cp "$file" "$file.orig"; done
}

unchanged() {  # unchanged LABEL FILE...: each FILE is as its copy FILE.orig
  local label=$1 file; shift
  for file in "$@"; do check "$label: $file unchanged" cmp -s "$file" "$file.orig"; done
}

finish() {  # finish NAME: the tally, and the script's status
  echo "$1: $passes passed, $failures failed"
  test "$failures" -eq 0
}
