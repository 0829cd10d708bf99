#!/usr/bin/env bash
# Renders the real windows offscreen on the sample game of demo.sh and stores the
# pictures the README shows in docs/screenshots/.
# KELVO_BIN_DIR names the folder holding kelvo-screenshots and kelvo-ucc-standin (build/default/bin).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export KELVO_BIN_DIR="$(cd "${KELVO_BIN_DIR:-$root/build/default/bin}" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/kelvo-shots.XXXXXX")"
trap 'rm -rf "$work"' EXIT

bash "$root/scripts/demo.sh" --prepare "$work"
mkdir -p "$root/docs/screenshots"
QT_QPA_PLATFORM=offscreen timeout 120 "$KELVO_BIN_DIR/kelvo-screenshots" "$work/settings" \
    "$root/docs/screenshots"
ls -1 "$root/docs/screenshots"
