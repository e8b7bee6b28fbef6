# RunPlayer.sh PLAYER [SONG], inside the session bus of dbus-run-session: starts the player, waits
# for its data folder (and with SONG for MPRIS to report it playing), then ends it with SIGTERM and
# exits with the player's status.
player="$1" song="$2"
fail() { echo "FAIL: $*" >&2; kill -KILL "$pid" 2>/dev/null; exit 1; }

if [ -n "$song" ]; then "$player" "$song" & else "$player" & fi
pid=$!
data="$HOME/.local/share/sonvale"
for _ in $(seq 1 300); do
  [ -d "$data" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the player ended by itself"
  sleep 0.1
done
[ -d "$data" ] || fail "no data folder after 30 s"
if [ -n "$song" ]; then
  status=""
  for _ in $(seq 1 200); do
    status="$(playerctl -p sonvale status 2>/dev/null)"
    [ "$status" = Playing ] && break
    sleep 0.1
  done
  [ "$status" = Playing ] || fail "MPRIS reports '$status', not Playing, for the song on the command line"
fi
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the player did not keep running"
kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || echo "the player exited with $rc after SIGTERM" >&2
exit "$rc"
