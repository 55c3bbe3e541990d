#!/usr/bin/env bash
# Generates a locale such as ru_RU.UTF-8 when the system lacks it (Debian
# ships only C.UTF-8; the definitions come with the "locales" package).
set -euo pipefail
name=${1:?usage: ensure_locale.sh LANGUAGE_TERRITORY.CHARSET}

has_locale() {
  local wanted
  wanted=$(printf '%s' "$name" | tr '[:upper:]' '[:lower:]' | sed 's/utf-8$/utf8/')
  locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | grep -qxF "$wanted"
}

has_locale && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "The locale $name is missing: run as root or generate it (localedef -i ${name%%.*} -f ${name#*.} $name)." >&2
  exit 1
fi
echo "Generating the locale $name"
# -c: write the locale even when the definition draws warnings.
localedef -c -i "${name%%.*}" -f "${name#*.}" "$name" || true
has_locale || { echo "Could not generate the locale $name" >&2; exit 1; }
