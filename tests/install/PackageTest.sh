#!/usr/bin/env bash
# The Debian package: built by CPack with its library dependencies, installed with apt, started.
# usage: PackageTest.sh BUILD_DIR
set -euo pipefail
build="$1"
. "$(dirname "$0")/StartAndExit.sh"
skip() { echo "SKIPPED: $*"; exit 77; }

work="$(mktemp -d)"
installed=""
cleanup() {
  if [ -n "$installed" ]; then
    apt-get purge -y -q -o DPkg::Lock::Timeout=300 sonvale >/dev/null 2>&1 || echo "could not remove sonvale" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$work"/out/sonvale_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6widgets6 libsdl2 libmpg123 libavformat libqt6svg6; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
contents="$(dpkg-deb -c "$deb")"
grep -q '\./usr/lib/sonvale/Plugin/flac\.dll$' <<<"$contents" || fail "the package has no plug-ins"

command -v apt-get >/dev/null || skip "apt-get is not available here"
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root (run as root: apt install ./$(basename "$deb"))"
if dpkg-query -W -f='${Status}' sonvale 2>/dev/null | grep -q "install ok installed"; then
  skip "a sonvale package is installed on this machine already; it is left as it is"
fi
# A dependency that cannot be met is the package's fault; a failed download is the machine's.
apt-get install -s -q "$deb" >"$work/simulate.log" 2>&1 || { cat "$work/simulate.log" >&2; fail "apt cannot resolve the package's dependencies"; }
installed=yes
if ! apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1; then
  cat "$work/apt.log"
  skip "apt could not install the package on this machine (see above)"
fi
[ -x /usr/bin/sonvale ] || fail "no /usr/bin/sonvale after installing"
start_and_exit /usr/bin/sonvale "$work/home"
echo "packaged, installed with apt and started"
