#!/bin/sh
# Runs every example session in a scratch folder of its own, with an SVG page
# beside each plot file, renders the pages to PNG and says where they are.
# Usage: demo.sh PROGRAM FOLDER
set -eu
if [ "$#" -ne 2 ]; then
  echo "usage: $0 PROGRAM FOLDER" >&2
  exit 64
fi
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
examples=$(cd "$(dirname "$0")" && pwd)
rm -rf "$2"
mkdir -p "$2"
out=$(cd "$2" && pwd)
png=yes
if ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "rsvg-convert is not installed (apt-get install librsvg2-bin): SVG pages only"
  png=no
fi
status=0
for replies in "$examples"/*.txt; do
  name=$(basename "$replies" .txt)
  folder="$out/$name"
  mkdir -p "$folder"
  cp "$replies" "$folder/"
  if ! (cd "$folder" && "$program" --svg --replies "$name.txt" >console.txt 2>errors.txt); then
    echo "$name: the session failed; see $folder/errors.txt"
    status=1
    continue
  fi
  for page in "$folder"/*.svg; do
    [ -e "$page" ] || continue
    if [ "$png" = yes ]; then
      rsvg-convert -d 96 -p 96 -b white -o "${page%.svg}.png" "$page"
    fi
  done
done
echo "The example sessions ran in $out, one folder each (console.txt holds the dialogue):"
for folder in "$out"/*/; do
  echo "  $(basename "$folder"):$(cd "$folder" && ls | grep -v -e '^console.txt$' -e '^errors.txt$' | grep -v '\.txt$' | sed 's/^/ /' | tr -d '\n')"
done
exit "$status"
