# Sourced by the install and package tests.
# start_and_exit PLAYER HOME: starts PLAYER with HOME and no XDG variables, as nobody when run by
# root, on the offscreen platform with silent sound; once it has made its folders and had time to
# show its window, ends it with SIGTERM (the exit command) and checks what it left in HOME.

fail() { echo "FAIL: $*" >&2; exit 1; }

start_and_exit() {
  local player="$1" home="$2" as=()
  mkdir -p "$home"
  if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$home"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
      ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
      "${as[@]}" "$player" >"$home.log" 2>&1 &
  local pid=$! i
  local config="$home/.config/sonvale" data="$home/.local/share/sonvale"
  for i in $(seq 1 300); do
    [ -d "$data" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$home.log" >&2; fail "the player ended by itself"; }
    sleep 0.1
  done
  [ -d "$data" ] || { kill -KILL "$pid"; fail "no data folder after 30 s"; }
  sleep 3
  kill -0 "$pid" 2>/dev/null || { cat "$home.log" >&2; fail "the player did not keep running"; }
  kill -TERM "$pid"
  local rc=0
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || { cat "$home.log" >&2; fail "the player exited with $rc after SIGTERM"; }

  [ "$(stat -c %a "$config")" = 700 ] || fail "$config is not mode 700"
  [ "$(stat -c %a "$data")" = 700 ] || fail "$data is not mode 700"
  [ -s "$data/Database.db" ] || fail "no Database.db in $data"
  # The installation's defaults, then what the exit wrote (the window's placement).
  grep -q '^SavedVolume=10000' "$config/Setting.ini" || fail "Setting.ini did not start from the defaults"
  grep -q '^\[Windows\]' "$config/Setting.ini" || fail "the exit did not save the settings"
}
