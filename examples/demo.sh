#!/bin/sh
# Runs every example session in a scratch folder of its own, with an SVG page
# beside each plot file, renders the pages to PNG, runs a design command with
# two feeds and a sweep of its focal distance with their reports, and writes
# index.html linking them all.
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
# A design command with two feeds and its report page.
design="$out/two-feeds"
mkdir -p "$design"
if ! (cd "$design" && "$program" design --side inner --eps 2.56 --radius 40 --edge-distance 60 \
        --edge-thickness 2 --step 0.5 --unit mm --frequency 30 --aperture 30,-10 --feed cosq:36,-12 \
        --csv lens.csv --svg lens.svg --json lens.json --report report.html >console.txt 2>errors.txt); then
  echo "two-feeds: the design failed; see $design/errors.txt"
  status=1
fi
# A sweep of the focal distance with the same two feeds, and its report.
sweep="$out/focal-sweep"
mkdir -p "$sweep"
if ! (cd "$sweep" && "$program" sweep --side inner --eps 2.56 --radius 40 --vary edge-distance=40:120:17 \
        --edge-thickness 2 --step 0.5 --unit mm --frequency 30 --aperture 30,-10 --feed cosq:36,-12 \
        --plot gain --csv rows.csv --json rows.json --svg gain.svg --report report.html --quiet \
        >console.txt 2>errors.txt); then
  echo "focal-sweep: the sweep failed; see $sweep/errors.txt"
  status=1
fi

# index.html: one page that links every example's files and the reports.
html() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g'; }
{
  cat <<'HEAD'
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>lensdesign examples</title>
<style>
  body { font-family: sans-serif; font-size: 15px; line-height: 1.4; color: #222; background: #fff;
         max-width: 1000px; margin: 0 auto; padding: 16px 24px; }
  h2 { font-size: 1.25em; border-bottom: 1px solid #bbb; margin: 1.4em 0 0.5em; }
  code { font-family: monospace; }
  .pages { display: flex; flex-wrap: wrap; gap: 12px 24px; }
  figure { margin: 0; width: 460px; max-width: 100%; break-inside: avoid; page-break-inside: avoid; }
  figure img { display: block; width: 100%; height: auto; border: 1px solid #ddd; }
  figcaption { font-size: 0.9em; color: #555; }
  @page { margin: 15mm; }
</style>
</head>
<body>
<h1>lensdesign examples</h1>
<p>Each example session of the dialogue ran from its reply file; below are its files and plot pages.
The last sections are a design command with two feeds and a sweep of its focal distance, with their
reports.</p>
HEAD
  for folder in "$out"/*/; do
    name=$(basename "$folder")
    case "$name" in two-feeds|focal-sweep) continue ;; esac
    echo "<h2 id=\"$(printf %s "$name" | html)\">$(printf %s "$name" | html)</h2>"
    echo "<p>Files:"
    for file in $(cd "$folder" && ls | grep -v -e '^errors.txt$'); do
      echo " <a href=\"$(printf %s "$name/$file" | html)\"><code>$(printf %s "$file" | html)</code></a>"
    done
    echo "</p>"
    pages=$(cd "$folder" && ls | grep '\.svg$' || true)
    if [ -n "$pages" ]; then
      echo "<div class=\"pages\">"
      for page in $pages; do
        link=$(printf %s "$name/$page" | html)
        echo "<figure><a href=\"$link\"><img src=\"$link\" alt=\"Plot page $link\"></a>"
        echo "<figcaption>$(printf %s "$page" | html)</figcaption></figure>"
      done
      echo "</div>"
    fi
  done
  cat <<'TAIL'
<h2 id="two-feeds">A design with two feeds</h2>
<p><code>lensdesign design --side inner --eps 2.56 --radius 40 --edge-distance 60 --edge-thickness 2
--step 0.5 --unit mm --frequency 30 --aperture 30,-10 --feed cosq:36,-12</code>:
<a href="two-feeds/report.html">its report</a>, with
<a href="two-feeds/lens.csv"><code>lens.csv</code></a>,
<a href="two-feeds/lens.json"><code>lens.json</code></a> and
<a href="two-feeds/console.txt"><code>console.txt</code></a>.</p>
<div class="pages">
<figure><a href="two-feeds/report.html"><img src="two-feeds/lens.svg" alt="The lens section, dimensioned"></a>
<figcaption>lens.svg: the dimensioned section</figcaption></figure>
</div>
<h2 id="focal-sweep">A sweep of the focal distance</h2>
<p><code>lensdesign sweep --side inner --eps 2.56 --radius 40 --vary edge-distance=40:120:17 --edge-thickness 2
--step 0.5 --unit mm --frequency 30 --aperture 30,-10 --feed cosq:36,-12 --plot gain</code>:
<a href="focal-sweep/report.html">its report</a>, with the design at the best point, and
<a href="focal-sweep/rows.csv"><code>rows.csv</code></a>,
<a href="focal-sweep/rows.json"><code>rows.json</code></a> and
<a href="focal-sweep/console.txt"><code>console.txt</code></a>.</p>
<div class="pages">
<figure><a href="focal-sweep/report.html"><img src="focal-sweep/gain.svg" alt="Gain against the focal distance"></a>
<figcaption>gain.svg: the gain of each feed against the edge distance, the best point ringed</figcaption></figure>
</div>
</body>
</html>
TAIL
} > "$out/index.html"

echo "The example sessions ran in $out, one folder each (console.txt holds the dialogue):"
for folder in "$out"/*/; do
  echo "  $(basename "$folder"):$(cd "$folder" && ls | grep -v -e '^console.txt$' -e '^errors.txt$' | grep -v '\.txt$' | sed 's/^/ /' | tr -d '\n')"
done
echo "Open $out/index.html in a browser: every example, and the reports of a design with two feeds and of a sweep."
exit "$status"
