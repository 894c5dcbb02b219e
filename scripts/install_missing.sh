#!/usr/bin/env bash
# Installs those of the Debian packages named as arguments that are not installed yet; does
# nothing when all are present. The package lists are refreshed only when an install needs it.
set -euo pipefail

missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
install=(env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}")
if ! "${sudo_cmd[@]}" "${install[@]}"; then
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" "${install[@]}"
fi
