#!/usr/bin/env bash
# The 64-bit Wine loader is not on PATH on Debian; it sits in Wine's library folder.
set -euo pipefail
for w in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64 "$(command -v wine64 || true)"; do
  if [ -n "$w" ] && [ -x "$w" ]; then exec "$w" "$@"; fi
done
echo "wine64 not found; run scripts/install-deps.sh" >&2
exit 127
