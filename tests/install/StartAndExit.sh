# Sourced by the install and package tests.
# start_and_exit PLAYER HOME [SONG]: starts PLAYER with HOME and no XDG variables, as nobody when run
# by root, on the offscreen platform with silent sound and a session bus of its own; with SONG it is
# given on the command line and must be reported playing over MPRIS. Once the player has made its
# folders and had time to show its window, it is ended with SIGTERM (the exit command), and what it
# left in HOME is checked.

fail() { echo "FAIL: $*" >&2; exit 1; }

start_and_exit() {
  local player="$1" home="$2" song="${3:-}" as=()
  mkdir -p "$home"
  if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$home"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  local rc=0
  env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
      ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
      "${as[@]}" dbus-run-session -- bash "$(dirname "${BASH_SOURCE[0]}")/RunPlayer.sh" "$player" "$song" \
      >"$home.log" 2>&1 || rc=$?
  [ "$rc" -eq 0 ] || { cat "$home.log" >&2; fail "the player's run failed ($rc)"; }

  local config="$home/.config/sonvale" data="$home/.local/share/sonvale"
  [ "$(stat -c %a "$config")" = 700 ] || fail "$config is not mode 700"
  [ "$(stat -c %a "$data")" = 700 ] || fail "$data is not mode 700"
  [ -s "$data/Database.db" ] || fail "no Database.db in $data"
  # The installation's defaults, then what the exit wrote (the window's placement).
  grep -q '^SavedVolume=10000' "$config/Setting.ini" || fail "Setting.ini did not start from the defaults"
  grep -q '^\[Windows\]' "$config/Setting.ini" || fail "the exit did not save the settings"
  if [ -n "$song" ]; then
    "$(dirname "$player")/sonvale-cli" db dump "$data/Database.db" | grep -qF "\"File\":\"$song\"" ||
      fail "the song given on the command line was not saved"
  fi
}
