#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Quiet and quick when everything is already present.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl1-mesa-dev
  libsqlite3-dev sqlite3 libpq-dev libsodium-dev qt6-charts-dev libqt6opengl6-dev libxlsxwriter-dev
  libgtest-dev fonts-dejavu-core
  # Free faces with the widths of the Windows faces the windows were drawn
  # for, and Qt's own Russian texts (standard buttons, file and print dialogs).
  fonts-crosextra-carlito fonts-liberation2 qt6-translations-l10n
)
if [ "${1:-}" = "--test" ]; then
  packages+=(postgresql postgresql-client python3-xlrd python3-openpyxl poppler-utils locales)
  packages+=(dpkg-dev file lintian)  # the package stage: CPack's dependency scan, lintian
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}. Run as root or install them with apt-get." >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >/dev/null
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
