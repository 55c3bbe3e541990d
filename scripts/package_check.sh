#!/usr/bin/env bash
# Package stage of the test script: builds the Debian package, checks its file
# list, dependencies and lintian's verdict, installs it with apt-get and runs
# the installed programs as an administrator and a new user would.  Every
# step that could hang has a time limit.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir="$root/${OUTAGE_BUILD_DIR:-build}"

fail() { echo "package check: $*" >&2; exit 1; }
step() { echo "package check: $*"; }

step "building the package"
deb=$(timeout 900 scripts/package.sh)
[ -f "$deb" ] || fail "no package was built"
version=$(sed -n 's/^#define OUTAGE_DISPLAY_VERSION "\(.*\)"$/\1/p' "$build_dir/generated/outage_version.h")
[ -n "$version" ] || fail "no version in $build_dir/generated/outage_version.h"

contents=$(dpkg-deb -c "$deb")
for f in usr/bin/outage-register usr/bin/outage-admin \
         usr/share/applications/outage-register.desktop \
         usr/share/icons/hicolor/16x16/apps/outage-register.png \
         usr/share/icons/hicolor/48x48/apps/outage-register.png \
         usr/share/icons/hicolor/256x256/apps/outage-register.png \
         usr/share/man/man1/outage-register.1.gz usr/share/man/man1/outage-admin.1.gz \
         usr/share/outage-register/KST.html usr/share/outage-register/schema/sqlite.sql \
         usr/share/doc/outage-register/copyright etc/outage-register/sdku.ini \
         usr/share/doc/outage-register/examples/outage-register-backup.service \
         usr/share/doc/outage-register/examples/outage-register-backup.timer; do
  grep -q " \./$f\$" <<<"$contents" || fail "$f is missing from $deb"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
# Computed from the binaries: the SQLite and PostgreSQL client libraries and Qt.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsqlite3 libpq5 libqt6widgets6 libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
for pkg in fonts-crosextra-carlito fonts-liberation2; do
  grep -q "$pkg" <<<"$depends" || fail "Depends lacks $pkg: $depends"
done
dpkg-deb -f "$deb" Recommends | grep -q qt6-translations-l10n || fail "Recommends lacks qt6-translations-l10n"
grep -q "^License: Expat" "$root/packaging/copyright" || fail "the copyright file names no licence"
dpkg-deb -I "$deb" conffiles | grep -qx /etc/outage-register/sdku.ini || fail "sdku.ini is not a conffile"

if command -v lintian >/dev/null; then
  step "lintian"
  timeout 300 lintian --fail-on error "$deb" || fail "lintian reports errors"
else
  step "lintian is not installed; skipped"
fi

step "installing $deb"
export DEBIAN_FRONTEND=noninteractive
timeout 600 apt-get install --reinstall -y -qq --allow-downgrades -o DPkg::Lock::Timeout=300 "$deb" >/dev/null

work=$(mktemp -d /tmp/outage-package.XXXXXX)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

step "running the installed programs"
[ "$(timeout 30 /usr/bin/outage-admin --version)" = "outage-admin $version" ] || fail "outage-admin --version"
[ "$(timeout 30 /usr/bin/outage-register --version)" = "outage-register $version" ] || fail "outage-register --version"
(cd "$work" && timeout 60 /usr/bin/outage-admin init "$work/check.db" >/dev/null) || fail "outage-admin init"
[ -s "$work/check.db" ] || fail "outage-admin init wrote no database"

# Started from the menu by a new user: the Exec line of the installed desktop
# entry, run from elsewhere; the per-user folder appears, seeded from /etc.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/outage-register.desktop)
home="$work/home"
mkdir -p "$home" "$work/elsewhere"
timeout 60 env -C "$work/elsewhere" -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
  $exec_line >"$work/gui.log" 2>&1 &
gui=$!
seeded="$home/.local/share/outage-register/sdku.ini"
for _ in $(seq 1 100); do
  [ -f "$seeded" ] && break
  sleep 0.3
done
kill "$gui" 2>/dev/null || true
wait "$gui" 2>/dev/null || true
[ -f "$seeded" ] || { cat "$work/gui.log" >&2; fail "the desktop start made no $seeded"; }
cmp -s "$seeded" /etc/outage-register/sdku.ini || fail "$seeded differs from /etc/outage-register/sdku.ini"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the desktop start wrote into the folder it was started from"
step "passed ($(basename "$deb"))"
