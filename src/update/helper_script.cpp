/*
 * Builds the text of the swap script from a fixed template by filling in its @...@ placeholders.
 * The wait length comes from the caller, the copy and quarantine commands from the platform's
 * tools, and the step hook from tests. Each replacement scans the whole script again, so text
 * inserted early must not contain a placeholder that is filled later. In the script, a failure
 * between clearing the leftovers and the exchange goes through not_swapped, which deletes INCOMING
 * and reopens the old app. After the exchange INCOMING holds the replaced build, so failures there
 * are logged and the script still ends with status 0.
 */
#include "update/helper_script.h"

namespace norvale {

QString HelperScript::text(const SwapCommands &commands, int waitRounds, const QString &stepHook) {
  // A round sleeps 0.1 s, so 600 rounds read as "60" and 5 as "0.5". This is used for the log
  // message; the loop itself counts rounds.
  const QString waitSeconds = QString::number(waitRounds / 10.0);
  // set -f keeps the unquoted split in start_mark from expanding file names. start_mark cuts the
  // stat line after its last ") ", because a process name may itself hold blanks and brackets; the
  // state, field 3, then becomes $1 and the start time, field 22, becomes ${20}. A reused PID
  // therefore shows another mark and counts as ended. Exchange status 3 goes on like 0, since the
  // new build is already in place by then.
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
TOOL=${12}

# A log that cannot be opened must not stop the swap; the journal tells the next start.
LOG_OK=1
if ( true >>"$LOG" ) 2>/dev/null; then
  exec >>"$LOG" 2>&1 </dev/null
else
  exec >/dev/null 2>&1 </dev/null
  LOG_OK=0
fi
say() { printf '%s\n' "$*"; }
# Every line is on disk before the step it announces is taken.
journal() { "$TOOL" append "$JOURNAL" "$1"; }
step() {
  if ! journal "step $1"; then
    say "cannot write the journal at step $1"
    return 1
  fi
  @STEP_HOOK@
  return 0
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
# cleared first.
if mv --version >/dev/null 2>&1; then MVT=-T; else MVT=; fi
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
step copying || not_swapped "cannot write the journal"
if ! { @COPY@; }; then
  not_swapped "@COPY_FAILURE@"
fi
step copied || not_swapped "cannot write the journal"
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
@QUARANTINE@# Nothing takes the app's place before every byte of it is on disk.
if ! "$TOOL" flush "$INCOMING"; then
  not_swapped "the copy cannot be written to disk"
fi
step checked || not_swapped "cannot write the journal"

# One step: at every instant a whole build is at the app's path, so the launcher always finds one.
step exchanging || not_swapped "cannot write the journal"
"$TOOL" exchange "$INCOMING" "$CUR"
case $? in
0) ;;
3) say "the exchange is made but may not be on disk yet" ;;
4) not_swapped "this file system cannot exchange two folders in one step" ;;
*) not_swapped "cannot exchange the new app with the current one" ;;
esac
# From here on INCOMING holds the replaced build.
step exchanged || true

# The replaced bundle is kept in PREV until the next update; losing it harms nothing.
if ! { mkdir -p -- "$PREV" && clear_tree "$PREV/$NAME" && mv $MVT -- "$INCOMING" "$PREV/$NAME"; }; then
  say "cannot keep the previous app in $PREV"
  clear_tree "$INCOMING" || say "cannot remove $INCOMING"
fi
clear_tree "$NEW" || say "cannot remove $NEW"
# The journal goes only once what it vouches for is on disk.
if ! "$TOOL" flush-folder "$(dirname -- "$CUR")" "$PREV" "$(dirname -- "$JOURNAL")"; then
  say "cannot flush the folders of the swap; the journal stays for the next start"
  journal "end swapped"
elif [ "$LOG_OK" = 1 ] && step done; then
  rm -f -- "$JOURNAL"
  "$TOOL" flush-folder "$(dirname -- "$JOURNAL")"
else
  journal "end swapped"
fi
say "swapped; opening"
"$OPEN" "$CUR"
say "== done"
exit 0
)SH");
  // The loop counts before it compares, so with 600 it sleeps 600 times and gives up when the
  // 601st look still finds the app running.
  script.replace(QStringLiteral("@ROUNDS@"), QString::number(waitRounds));
  script.replace(QStringLiteral("@SECONDS@"), waitSeconds);
  // The command lands inside "{ ...; }", so it must not end with its own semicolon or line feed.
  // Its exit status decides whether the swap goes on.
  script.replace(QStringLiteral("@COPY@"), commands.copyBundle);
  // This text lands between double quotes in the shell, so it must be free of quotes, backticks
  // and dollar signs.
  script.replace(QStringLiteral("@COPY_FAILURE@"), commands.copyFailure);
  // The placeholder shares its line with a shell comment. Without the added line feed, that
  // comment would sit directly against the command.
  script.replace(QStringLiteral("@QUARANTINE@"), commands.clearQuarantine.isEmpty()
                                                     ? QString()
                                                     : commands.clearQuarantine + QLatin1Char('\n'));
  // The hook sits in step() after the journal line is written. Its exit status is ignored because
  // "return 0" follows; ":" does nothing.
  script.replace(QStringLiteral("@STEP_HOOK@"), stepHook.isEmpty() ? QStringLiteral(":") : stepHook);
  return script;
}

} // namespace norvale
