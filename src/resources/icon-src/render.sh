#!/bin/sh
# Renders the icon sources beside this script to the PNG files of the resource bundle
# (src/resources/images/). Needs rsvg-convert (Debian package librsvg2-bin); the PNGs are committed, so
# only a change of a source needs this.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../images"
mkdir -p "$out"
for svg in "$here"/*.svg; do
  name=$(basename "$svg" .svg)
  case "$name" in
    quorlin-icon) size="-w 256 -h 256" ;;
    about_bg) size="-w 1440 -h 818" ;;
    pick-color) size="-w 24 -h 24" ;;
    *) size="-w 48 -h 48" ;;
  esac
  # shellcheck disable=SC2086
  rsvg-convert $size -f png -o "$out/$name.png" "$svg"
done
