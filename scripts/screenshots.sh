#!/usr/bin/env bash
# Refreshes the README's screenshots, docs/<window>.png: builds, then opens each window over the
# bundled reference database under a private Xvfb display and saves its picture.
# Needs xvfb-run (Debian package xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}

command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is missing (apt-get install xvfb)" >&2; exit 1; }
make build BUILD="$build" JOBS="${JOBS:-2}"

docs=$PWD/docs
for window in main find article thesaurus help; do
    # The viewer's working folder holds DATABASE and HELP; the pictures are taken at 100 %.
    (cd "$build/runtime" &&
        xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
            env -u QT_SCALE_FACTOR QT_QPA_PLATFORM=xcb ../bin/tolvane-showwindow "$window" "$docs/$window.png")
    echo "screenshots: wrote docs/$window.png"
done
