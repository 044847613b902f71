#!/usr/bin/env bash
# quillmere-cli's man page and bash completion against the usage the built program prints: both
# know every command and option, and the completion offers what each place on the line takes.
# Usage: cli_docs_test.sh QUILLMERE_CLI MAN_PAGE.scd COMPLETION.bash
set -euo pipefail
cli=$1 man_page=$2 completion=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

usage=$("$cli" --help)
mapfile -t options < <(grep -oE -- '--[a-z][a-z-]*' <<<"$usage" | sort -u)
((${#options[@]} >= 10)) || fail "found only ${#options[@]} options in the usage"
for word in "${options[@]}" flatten undo latest-log history forget scan; do
  grep -qF -- "*$word*" "$man_page" || fail "the man page does not describe $word"
  grep -qwF -- "$word" "$completion" || fail "the completion does not offer $word"
done

# The conflict strategies, as the program's own table names them in its usage.
strategies=$(sed -n 's/.*\[--conflict \([a-z|]*\)\].*/\1/p' <<<"$usage")
[ -n "$strategies" ] || fail "the usage names no conflict strategy"
for word in ${strategies//|/ }; do
  grep -qF -- "*$word*" "$man_page" || fail "the man page does not describe --conflict $word"
done

bash_completion=/usr/share/bash-completion/bash_completion
if [ ! -r "$bash_completion" ]; then
  echo "bash-completion is not installed: completion behaviour not checked"
  ((failures == 0)) && exit 77
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/album" && touch "$work/notes.json"

# Each case: the command line up to the cursor, then the sorted offers.
cases=(
  'quillmere-cli |flatten forget help history latest-log scan undo'
  'quillmere-cli --v|--version'
  'quillmere-cli flatten src --conflict |overwrite rename skip'
  'quillmere-cli flatten src --conflict=s|skip'
  'quillmere-cli flatten src --by|--by-category'
  'quillmere-cli flatten |album'
  'quillmere-cli flatten src --dest |album'
  'quillmere-cli flatten src --only |album notes.json'
  'quillmere-cli undo |album notes.json'
  'quillmere-cli undo -|--help --json'
  'quillmere-cli scan -- -|'
  'quillmere-cli latest-log -|--help'
  'quillmere-cli history -|--help --json'
  'quillmere-cli forget |album notes.json'
)
results=$(cd "$work" && PATH="$(dirname "$(realpath "$cli")"):$PATH" bash --norc --noprofile -c '
  source "$1" && source "$2" || exit 1
  shift 2
  for case in "$@"; do
    line=${case%%|*}
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line} COMPREPLY=()
    _quillmere_cli quillmere-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s|%s\n" "$line" "$(printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " " -)"
  done' bash "$bash_completion" "$completion" "${cases[@]}") || fail "the completion could not be loaded"
for case in "${cases[@]}"; do
  grep -qxF -- "$case" <<<"$results" || fail "completing '${case%%|*}': expected '${case#*|}', got '$(grep -F -- "${case%%|*}|" <<<"$results" | head -1)'"
done

((failures == 0)) && echo "man page and completion: ${#options[@]} options, ${#cases[@]} completions checked"
exit $((failures > 0))
