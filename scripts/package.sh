#!/usr/bin/env bash
# Builds the Debian package from the build folder (./build or $OUTAGE_BUILD_DIR)
# with CPack and prints the package file's path.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$PWD/${OUTAGE_BUILD_DIR:-build}"
scripts/build.sh --target outage-register outage-admin install_files >/dev/null
out="$build_dir/package"
rm -rf "$out"
(cd "$build_dir" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/*.deb)
echo "$deb"
