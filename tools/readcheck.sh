#!/usr/bin/env bash
# Prints every report of generated institutions to PDF in both languages and
# reads them back as a reader does (cadmostel-readcheck), one line of counts
# per institution and language, then the counts of every run.
#   tools/readcheck.sh [BUILD] [SEEDS] [SIZES]
# SEEDS and SIZES are lists ("11 12 13 14 15", "600 3000", the defaults).
# CADMOSTEL_READCHECK_KEEP=DIR keeps the PDFs and the findings there.
set -euo pipefail
build=${1:-build}
seeds=${2:-11 12 13 14 15}
sizes=${3:-600 3000}
bin=$build/bin
work=${CADMOSTEL_READCHECK_KEEP:-$(mktemp -d /tmp/cadmostel-readcheck.XXXXXX)}
[ -n "${CADMOSTEL_READCHECK_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QT_LOGGING_RULES="${QT_LOGGING_RULES:+$QT_LOGGING_RULES;}qt.qpa.*=false"
failed=0
for size in $sizes; do
  for seed in $seeds; do
    run="$work/s$seed-$size"
    "$bin/cadmostel-gen" --home "$run/home" --students "$size" --seed "$seed" --replace --quiet
    for lang in vi en; do
      # Its exit code is 1 for a layout fault too: a run is whole when it ends with its counts.
      "$bin/cadmostel-render" --home "$run/home" --user admin --all --lang "$lang" --out "$run/$lang" > "$run/render-$lang.txt" || true
      if ! tail -n 1 "$run/render-$lang.txt" | grep -q ' reports, .* pages, '; then
        echo "seed $seed, $size students, $lang: the reports did not all print (see $run/render-$lang.txt)"
        failed=1
      fi
    done
    rc=0
    "$bin/cadmostel-readcheck" --verbose "$run/vi" "$run/en" > "$run/readcheck.txt" || rc=$?
    echo "seed $seed, $size students: $(tail -n 1 "$run/readcheck.txt")"
    [ $rc -eq 0 ] || failed=1
  done
done
[ -z "${CADMOSTEL_READCHECK_KEEP:-}" ] || echo "PDFs and findings in $work"
exit $failed
