#!/usr/bin/env bash
# Installs those of the Debian packages named as arguments that are not installed yet; does
# nothing when all are present. The package lists are refreshed only when an install needs it.
# Runs apt-get directly as root, through sudo otherwise; where neither works, it names the
# packages to install on standard error and fails.
set -euo pipefail

missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

# cannot_install REASON: tells the user what to install by hand, and fails.
cannot_install() {
  {
    echo "$(basename "$0"): these Debian packages are missing: ${missing[*]}"
    echo "$1; as root, run:"
    echo "  apt-get update && apt-get install ${missing[*]}"
    echo "then run this command again."
  } >&2
  exit 1
}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || cannot_install "installing them needs root, and sudo is not available"
  sudo_cmd=(sudo)
fi

echo "installing: ${missing[*]}"
install=(env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}")
if ! "${sudo_cmd[@]}" "${install[@]}"; then
  { "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" "${install[@]}"; } ||
    cannot_install "apt-get${sudo_cmd[*]:+ through sudo} could not install them"
fi
