#!/usr/bin/env bash
# Fails, naming the document and the path, unless every path the documents name exists in the tree.
# Checked: each word of a `backtick` span that holds a '/' and starts with ./ or with a top-level
# entry of the repository (one git tracks, such as nav/ or .ci/), resolved from the top (or from the
# page's folder); in a page below the top (nav/NOTES.md, ...) also a word that starts with an entry
# of the page's folder, resolved there; and each Markdown link that is not a web address or an
# anchor, resolved from the page's folder. Not checked: other commands and names, what the build
# writes (build/, build-asan/: no tracked folder), absolute device paths, patterns (<...>, *, ?,
# [, $, %) and fenced code blocks; one level of {a,b} is expanded. A name without its extension
# stands for the unit of that name (game/flight/tools/FlightArt: FlightArt.h and FlightArt.cpp).
# A document a script writes (docs/BENCHMARKS.md, by scripts/bench.sh) may be linked before it is
# written.
# Usage: scripts/check_doc_paths.sh [document...]
#   Default: README.md, docs/*.md but BENCHMARKS.md, and every NOTES.md and README.md below the top.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ $# -gt 0 ]; then
  docs=("$@")
else
  docs=(README.md)
  for f in docs/*.md; do
    [ "$f" = docs/BENCHMARKS.md ] || docs+=("$f")
  done
  while IFS= read -r f; do
    docs+=("$f")
  done < <(git ls-files -co --exclude-standard -- '*/NOTES.md' '*/README.md' | sort -u)
fi

# Top-level entries of the tree (tracked ones only, so build folders are never taken for paths).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  top=$(git ls-files | cut -d/ -f1 | sort -u)
else
  top=$(ls -A)
fi
is_top() { grep -qxF -- "$1" <<<"$top"; }

# Whether <path> names something under <base>: as it is, as a folder, or as a unit (no extension).
exists_at() {
  local base=$1 path=$2
  [ -e "$base/$path" ] && return 0
  path=${path%/}
  compgen -G "$base/$path.*" >/dev/null
}

# One level of brace expansion, a word per line.
expand() {
  local w=$1
  if [[ $w =~ ^([^{]*)\{([^{}]*)\}(.*)$ ]]; then
    local pre=${BASH_REMATCH[1]} alts=${BASH_REMATCH[2]} post=${BASH_REMATCH[3]} a
    IFS=, read -ra parts <<<"$alts"
    for a in "${parts[@]}"; do
      expand "$pre$a$post"
    done
  else
    printf '%s\n' "$w"
  fi
}

# Documents a script of the tree writes, relative to the top.
written=(docs/BENCHMARKS.md)
is_written() {
  local w
  for w in "${written[@]}"; do
    [ "$1" = "$w" ] && return 0
  done
  return 1
}

failed=0
missing() {
  echo "$1: names $2, which is not in the tree" >&2
  failed=1
}

for doc in "${docs[@]}"; do
  if [ ! -f "$doc" ]; then
    echo "$doc: no such document" >&2
    failed=1
    continue
  fi
  dir=$(dirname "$doc")
  # The text outside fenced code blocks.
  text=$(awk '/^[[:space:]]*```/ { fence = !fence; next } !fence' "$doc")

  # Backtick spans, word by word.
  # shellcheck disable=SC2016 # the backticks are the pattern, not a command
  spans=$(grep -o '`[^`]*`' <<<"$text" || true)
  while IFS= read -r span; do
    span=${span#\`}
    span=${span%\`}
    read -ra words <<<"$span"
    for word in "${words[@]}"; do
      [[ $word == */* ]] || continue
      [[ $word == *[\<\>\*\?\[\$%]* || $word == *...* ]] && continue
      word=${word%[,;:.)]}
      if [[ $word == ./* ]]; then
        word=${word#./}
        exists_at . "$word" || exists_at "$dir" "$word" || missing "$doc" "./$word"
        continue
      fi
      while IFS= read -r p; do
        first=${p%%/*}
        [ -n "$first" ] || continue
        if is_top "$first"; then
          exists_at . "$p" || exists_at "$dir" "$p" || missing "$doc" "$p"
        elif [ "$dir" != . ] && [[ $first != . && $first != .. ]] && [ -e "$dir/$first" ]; then
          exists_at "$dir" "$p" || missing "$doc" "$p"
        fi
      done < <(expand "$word")
    done
  done <<<"$spans"

  # Link targets.
  while IFS= read -r link; do
    target=${link#](}
    target=${target%)}
    target=${target%%#*}
    [ -n "$target" ] || continue
    [[ $target =~ ^[a-z]+: ]] && continue
    [ -e "$dir/$target" ] && continue
    is_written "$(realpath -m --relative-to=. "$dir/$target")" && continue
    missing "$doc" "$target (link)"
  done < <(grep -o '\]([^)]*)' <<<"$text" || true)
done

if [ "$failed" -ne 0 ]; then
  echo "documents name paths that do not exist (fix the path or the document)" >&2
  exit 1
fi
echo "paths named by ${#docs[@]} documents exist"
