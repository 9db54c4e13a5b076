#!/usr/bin/env bash
# Runs a window test program on an X server of its own (Xvfb, 1280 x 1024),
# so that window tests can run side by side. The server picks a free display
# itself and says which, so that two starts at once cannot take the same one.
set -euo pipefail
ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$ready"' EXIT
for _ in $(seq 200); do
    [ -s "$ready" ] && [ "$(tail -c1 "$ready" | od -An -c | tr -d ' ')" = '\n' ] && break
    kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
[ -s "$ready" ] || { echo "Xvfb gave no display in time" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$ready")"
"$@"
