#!/usr/bin/env bash
# Brings the catalogues up to date with the code, in one go: lists the files that can hold the
# client's texts (C++ under src/ except the local service, and the GtkBuilder .ui files) in
# po/POTFILES, extracts their texts (`_()`, `N_()`, `C_()`, translatable="yes") into a template
# and merges that into each po/LANGUAGE.po of po/LINGUAS. New texts arrive untranslated; the
# catalogue test names them until they are translated.
#   bash scripts/update-po.sh             update po/
#   bash scripts/update-po.sh --pot FILE  only write the template to FILE
set -euo pipefail
cd "$(dirname "$0")/.."

# The files with texts to translate.
files() {
  find src resources -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.ui' \) -not -path 'src/devservice/*' -print0 |
    xargs -0 grep -lE '(^|[^[:alnum:]_])N?C?_\(|translatable="yes"' | LC_ALL=C sort || true
}

template() {
  local out=$1 list
  list=$(mktemp)
  files >"$list"
  # No creation date: the catalogues change only when the texts do.
  xgettext --from-code=UTF-8 --keyword=_ --keyword=N_ --keyword=C_:1c,2 --keyword=NC_:1c,2 \
    --add-comments=TRANSLATORS: --package-name=quorix --sort-output --add-location=file \
    --files-from="$list" --output=- |
    sed '/^"POT-Creation-Date: /d' >"$out"
  rm -f "$list"
}

if [ "${1:-}" = "--pot" ]; then
  template "$2"
  exit 0
fi

files >po/POTFILES
pot=$(mktemp --suffix=.pot)
trap 'rm -f "$pot"' EXIT
template "$pot"
grep -v '^#' po/LINGUAS | while read -r lang; do
  [ -n "$lang" ] || continue
  msgmerge --quiet --update --backup=none --no-fuzzy-matching --sort-output --add-location=file "po/$lang.po" "$pot"
done
