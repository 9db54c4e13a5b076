#!/usr/bin/env bash
# Makes the user guide's window pictures, the pictures of the main menu, of
# the guide in the browser and of the crossing collision sample from the
# running program, each from a fresh program on a display of its own.
#   [COLVEX_SCREENS_ONLY=a.png,...] docs/screens/make_screens.sh [BUILD_FOLDER] [PROJECT]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
shots=(main help-getting-started.png sample-collision.png start-values.png sequences.png impact.png diagrams.png values.png view3d.png recorder.png
       vehicle-data.png kinematics.png fe-model.png multibody.png)
# COLVEX_SCREENS_ONLY=a.png,b.png makes only those.
only="${COLVEX_SCREENS_ONLY:-}"
for shot in "${shots[@]}"; do
  [[ -z "$only" || ",$only," == *",$shot,"* ]] || continue
  COLVEX_SCREENS_ONLY="$shot" timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" \
    python3 "$here/make_screens.py" "$@" || echo "$shot: not made"
done
