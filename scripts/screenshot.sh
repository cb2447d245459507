#!/usr/bin/env bash
# Takes a screenshot of the X screen in $DISPLAY: scripts/screenshot.sh OUT.png
#
# The screen is read in one piece (scrot). xwd -root is not used: Qt gives
# its windows a colormap of their own, so xwd puts the screen together
# window by window, and a dialog lying wholly inside its owner window is
# read through the owner, which the dialog covers; the dialog then comes out
# black although the screen shows it painted. (xwd -id of one window is
# right, and so is Xvfb's own framebuffer with -fbdir DIR:
# xwdtopnm DIR/Xvfb_screen0 | pnmtopng.)
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "DISPLAY is not set" >&2; exit 2; }
exec scrot -o "${1:?usage: scripts/screenshot.sh OUT.png}"
