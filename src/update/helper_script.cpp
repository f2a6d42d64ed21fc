#include "update/helper_script.h"

namespace norvale {

QString HelperScript::text(const SwapCommands &commands, int waitRounds, const QString &stepHook) {
  const QString waitSeconds = QString::number(waitRounds / 10.0);
  QString script = QStringLiteral(R"SH(#!/bin/sh
# Morvel in-app update helper. See src/update/helper_script.
set -f
PID=$1
CUR=$2
NEW=$3
PREV=$4
OPEN=${5:-/usr/bin/open}
LOG=${6:-/dev/null}
JOURNAL=$7
INCOMING=$8
OUTGOING=$9
PIDMARK=${10}
EXE=${11}

# A log that cannot be opened must not stop the swap; the journal tells the next start.
LOG_OK=1
if ( true >>"$LOG" ) 2>/dev/null; then
  exec >>"$LOG" 2>&1 </dev/null
else
  exec >/dev/null 2>&1 </dev/null
  LOG_OK=0
fi
say() { printf '%s\n' "$*"; }
journal() { printf '%s\n' "$1" >>"$JOURNAL"; }
step() {
  journal "step $1" || say "cannot write the journal at step $1"
  @STEP_HOOK@
}
# The start time of a process as /proc tells it; nothing for an ended or zombie process or
# where there is no /proc.
start_mark() {
  s=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  s=${s##*) }
  set -- $s
  case $1 in Z|X|x) return 0 ;; esac
  printf '%s' "${20}"
}
app_running() {
  if [ -n "$PIDMARK" ]; then
    [ "$(start_mark "$PID")" = "$PIDMARK" ]
  else
    kill -0 "$PID" 2>/dev/null
  fi
}
gone() { [ ! -e "$1" ] && [ ! -L "$1" ]; }
clear_tree() {
  gone "$1" && return 0
  chmod -R u+rwx -- "$1" 2>/dev/null
  rm -rf -- "$1"
  gone "$1"
}
# GNU mv can refuse to move into an existing folder instead of nesting; elsewhere the target is
# proven absent first.
if mv --version >/dev/null 2>&1; then MVT=-T; else MVT=; fi
rename_to() { gone "$2" && mv $MVT -- "$1" "$2" && gone "$1" && [ -d "$2" ]; }
end_with() {
  journal "end $1"
  "$OPEN" "$CUR"
  exit "$2"
}
not_swapped() {
  say "not swapped: $1; the previous app stays in place"
  journal "failed $1"
  clear_tree "$INCOMING" || say "cannot remove $INCOMING"
  end_with failed 1
}

say "== $(date) helper start pid=$PID cur=$CUR new=$NEW"
NAME=$(basename -- "$CUR")
if ! journal "helper=$$ $(start_mark $$)"; then
  say "cannot write the journal $JOURNAL; nothing changed"
  "$OPEN" "$CUR"
  exit 1
fi
[ "$LOG_OK" = 1 ] || journal "log=unavailable"

rounds=0
while app_running; do
  rounds=$((rounds + 1))
  if [ "$rounds" -gt @ROUNDS@ ]; then
    say "app still running after @SECONDS@ s; nothing changed"
    journal "end waited"
    exit 2
  fi
  sleep 0.1
done

if ! clear_tree "$INCOMING" || ! clear_tree "$OUTGOING"; then
  not_swapped "cannot clear what an earlier update left beside the app"
fi
step copying
if ! { @COPY@; }; then
  not_swapped "@COPY_FAILURE@"
fi
step copied
if [ ! -f "$INCOMING/Contents/Info.plist" ] || [ -L "$INCOMING/Contents/Info.plist" ]; then
  not_swapped "the copy has no Info.plist"
fi
run="$INCOMING/Contents/MacOS/$EXE"
if [ -z "$EXE" ] || [ ! -f "$run" ] || [ -L "$run" ] || [ ! -x "$run" ]; then
  not_swapped "the copy has no executable $EXE"
fi
if ! diff -r -- "$NEW" "$INCOMING" >/dev/null 2>&1; then
  not_swapped "the copy differs from the checked update"
fi
@QUARANTINE@step checked

if ! rename_to "$CUR" "$OUTGOING"; then
  not_swapped "cannot move the current app aside"
fi
step moved-aside
if ! rename_to "$INCOMING" "$CUR"; then
  say "restoring the previous app: cannot move the new app into place"
  journal "failed cannot move the new app into place"
  if ! rename_to "$OUTGOING" "$CUR"; then
    say "cannot put the previous app back; the next start of the app will"
    journal "end failed"
    exit 1
  fi
  step restored
  end_with failed 1
fi
step in-place

# The replaced bundle is kept in PREV until the next update; losing it harms nothing.
if ! { mkdir -p -- "$PREV" && clear_tree "$PREV/$NAME" && mv $MVT -- "$OUTGOING" "$PREV/$NAME"; }; then
  say "cannot keep the previous app in $PREV"
  clear_tree "$OUTGOING" || say "cannot remove $OUTGOING"
fi
clear_tree "$NEW" || say "cannot remove $NEW"
step done
if [ "$LOG_OK" = 1 ]; then
  rm -f -- "$JOURNAL"
else
  journal "end swapped"
fi
say "swapped; opening"
"$OPEN" "$CUR"
say "== done"
exit 0
)SH");
  script.replace(QStringLiteral("@ROUNDS@"), QString::number(waitRounds));
  script.replace(QStringLiteral("@SECONDS@"), waitSeconds);
  script.replace(QStringLiteral("@COPY@"), commands.copyBundle);
  script.replace(QStringLiteral("@COPY_FAILURE@"), commands.copyFailure);
  script.replace(QStringLiteral("@QUARANTINE@"), commands.clearQuarantine.isEmpty()
                                                     ? QString()
                                                     : commands.clearQuarantine + QLatin1Char('\n'));
  script.replace(QStringLiteral("@STEP_HOOK@"), stepHook.isEmpty() ? QStringLiteral(":") : stepHook);
  return script;
}

} // namespace norvale
