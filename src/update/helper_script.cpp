#include "update/helper_script.h"

namespace norvale {

QString HelperScript::text(const SwapCommands &commands, int waitRounds) {
  const QString waitSeconds = QString::number(waitRounds / 10.0);
  QString script = QStringLiteral(R"(#!/bin/sh
# Morvel in-app update helper. See src/update/helper_script.
PID=$1
CUR=$2
NEW=$3
PREV=$4
OPEN=${5:-/usr/bin/open}
LOG=${6:-/dev/null}
exec >>"$LOG" 2>&1
printf '%s\n' "== $(date) helper start pid=$PID cur=$CUR new=$NEW"
NAME=$(basename -- "$CUR")

rounds=0
while kill -0 "$PID" 2>/dev/null; do
  rounds=$((rounds + 1))
  if [ "$rounds" -gt @ROUNDS@ ]; then
    printf '%s\n' "app still running after @SECONDS@ s; nothing changed"
    exit 2
  fi
  sleep 0.1
done

if ! mkdir -p -- "$PREV"; then
  printf '%s\n' "cannot create $PREV"
  "$OPEN" "$CUR"
  exit 1
fi
rm -rf -- "$PREV/$NAME"
if ! mv -- "$CUR" "$PREV/$NAME"; then
  printf '%s\n' "cannot move the current app; nothing changed"
  rm -rf -- "$PREV/$NAME" 2>/dev/null
  "$OPEN" "$CUR"
  exit 1
fi

restore() {
  printf '%s\n' "restoring the previous app: $1"
  rm -rf -- "$CUR"
  mv -- "$PREV/$NAME" "$CUR"
  "$OPEN" "$CUR"
  exit 1
}

if ! @COPY@; then
  restore "@COPY_FAILURE@"
fi
if [ ! -f "$CUR/Contents/Info.plist" ]; then
  restore "the copy has no Info.plist"
fi
@QUARANTINE@
rm -rf -- "$NEW"
printf '%s\n' "swapped; opening"
"$OPEN" "$CUR"
printf '%s\n' "== done"
exit 0
)");
  script.replace(QStringLiteral("@ROUNDS@"), QString::number(waitRounds));
  script.replace(QStringLiteral("@SECONDS@"), waitSeconds);
  script.replace(QStringLiteral("@COPY@"), commands.copyBundle);
  script.replace(QStringLiteral("@COPY_FAILURE@"), commands.copyFailure);
  script.replace(QStringLiteral("@QUARANTINE@\n"), commands.clearQuarantine.isEmpty()
                                                       ? QString()
                                                       : commands.clearQuarantine + QLatin1Char('\n'));
  return script;
}

} // namespace norvale
