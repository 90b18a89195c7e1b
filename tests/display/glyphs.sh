#!/usr/bin/env bash
# Tells a message box whose text is drawn in glyphs from one whose characters
# are all empty boxes (Wine with no font for them), from a screenshot of the
# box: exit 0 for glyphs, 1 for boxes or no text found.
#   glyphs.sh SCREENSHOT
# The text line is the first band of dark rows, from the top, that reaches the
# right three quarters of the box (the icon sits at the left, the OK button
# below). Across that band, runs of dark columns are the characters or
# clusters of them; the first run is the icon and is left out. Missing
# characters are all the same empty box, so their runs are one and the same
# picture; a real text gives many different ones.
set -euo pipefail
shot="$1"
min_distinct=5 # different runs that prove a drawn text

convert "$shot" -colorspace Gray -compress none pgm:- | awk -v need="$min_distinct" '
    # Plain PGM: magic, width, height, maximum, then one value per pixel;
    # comment lines left out.
    /^#/ { next }
    { for (i = 1; i <= NF; ++i) v[n++] = $i }
    END {
        w = v[1]; h = v[2]; max = v[3]; base = 4
        for (y = 0; y < h; ++y) {
            for (x = 0; x < w; ++x) {
                dark[x, y] = v[base + y * w + x] < max * 0.4
            }
        }
        y0 = -1
        for (y = 0; y < h; ++y) {
            ink = 0
            for (x = int(w / 4); x < w && !ink; ++x) ink = dark[x, y]
            if (ink && y0 < 0) y0 = y
            if (!ink && y0 >= 0) break
            if (ink) y1 = y
        }
        if (y0 < 0) { print "glyphs: no text line"; exit 1 }
        runs = 0; inrun = 0
        for (x = 0; x <= w; ++x) {
            col = ""
            ink = 0
            for (y = y0; y <= y1 && x < w; ++y) { col = col dark[x, y]; ink = ink || dark[x, y] }
            if (ink) { pic = pic col "|"; inrun = 1; continue }
            if (inrun) {
                ++runs
                if (runs > 1 && !(pic in seen)) { seen[pic] = 1; ++distinct }
                pic = ""; inrun = 0
            }
        }
        printf "glyphs: text line at rows %d-%d, %d runs of ink, %d different (icon left out)\n",
            y0, y1, runs, distinct
        exit (distinct >= need) ? 0 : 1
    }'
