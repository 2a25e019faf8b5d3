#!/usr/bin/env bash
# Inputs the run cannot use are refused before any work, with one message
# naming the file and line and the exit code of the input; the hits list
# takes CR line ends and blank lines as every other input does.
source "$(dirname "$0")/lib.sh"

# run_case NAME CODE MESSAGE [ARGS...]: the tiny fixture as changed by
# $edit (a command run inside it), run with ARGS; wants CODE, MESSAGE on the
# console, and no dump or star file written.
run_case() {
  local name=$1 code=$2 message=$3
  shift 3
  local dir
  dir=$(fresh_copy tiny)
  mkdir -p "$dir/out"
  (cd "$dir" && eval "$edit")
  (cd "$dir" && expect_status "$code" "$TRELVIK" "$@" config.ini) || fail "$name"
  expect_text "$WORK/console.txt" "${message//@/$dir}"
  [ -e "$dir/out/dump/species.txt" ] && fail "$name: a dump was written"
  [ -z "$(find "$dir/out" -name '*.stf*')" ] || fail "$name: a star file was written"
  echo "$dir"
}

# Settings whose numbers cannot be read or used: exit 2 from the file, exit 1
# for a command-line number that cannot be read, exit 2 for one out of range.
needs16="(a whole number from 0 to 32767 is needed)"
long=$(printf 'i%.0s' {1..35})
cases=(
  "minlen|sed -i 's/^\[common\]/&\nminlen = sixty/' config.ini|2|Invalid minlen in config file config.ini at line 2: sixty $needs16"
  "common|sed -i 's/^\[trelvik\]/&\ncommon = -2000000000/' config.ini|2|Invalid common in config file config.ini at line 6: -2000000000 $needs16"
  "ratio|sed -i 's/^\[trelvik\]/&\nratio = high/' config.ini|2|Invalid maxratio in config file config.ini at line 6: high (a number is needed)"
  "usedump|sed -i 's/^\[trelvik\]/&\nusedump = 65536/' config.ini|2|Invalid usedump in config file config.ini at line 6: 65536 (a whole number from 0 to 65535 is needed)"
  "species number|sed -i 's/^7\t/x\t/' config.ini|2|Invalid species no. in config file config.ini at line 10: x (a whole number from 0 to 2147483647 is needed)"
  "NUL|printf '[common]\nstarname = out/stars\0/*.stf\n' >>config.ini; mkdir -p out/stars|2|NUL byte in config file config.ini at line 12 (no value may hold one)"
  "same organism ID|sed -i 's/second_species/one/' config.ini|2|Organism ID one in config file config.ini at lines 9 and 10 (each species needs a star file of its own)"
  "ID with a slash|sed -i 's/second_species/..\/..\/escaped\/two/' config.ini|2|Organism ID ../../escaped/two in config file config.ini at line 10 holds \"/\" (it names a star file)"
  "Boolean|sed -i 's/^\[trelvik\]/&\ndistinct = yse/' config.ini|2|Invalid Boolean value in config line 6 of config file config.ini: yse (yes, no, true, false, 1 or 0 is needed)"
  "IDs the hub cuts alike|sed -i 's/\tone\t/\t${long}x\t/; s/second_species/${long}y/' config.ini|2|Organism IDs ${long}x and ${long}y in config file config.ini at lines 9 and 10 are the same in their first 35 characters (the hub file keeps 35)"
  "hits file listed twice|printf 'hits/a.hits\n./hits/a.hits\n' >hits/list.txt|3|Hits file ./hits/a.hits listed twice in hits list hits/list.txt, lines 1 and 2"
  "empty identifier|sed -i '1s/.*/> chr1/' seq/two.fa|4|Toplevel without identifier in input file seq/two.fa, line=1: > chr1"
  "LOCUS length|printf 'LOCUS chr1 3000000000 bp\nORIGIN\n 1 acgt\n//\n' >seq/two.fa|4|Invalid LOCUS length in input file seq/two.fa, line=1: 3000000000 (a whole number from 0 to 2147483647 is needed)"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name edit code message <<<"$entry"
  dir=$(run_case "$name" "$code" "$message")
  [ "$name" = NUL ] && { [ -d "$dir/out/stars" ] || fail "the run removed the user's folder out/stars"; }
done

edit=:
run_case "command-line minlen" 1 "Invalid value of option -l (--minlen): sixty $needs16" -l sixty >/dev/null
run_case "command-line common" 2 "Invalid common on the command line: 40000 $needs16" -s 40000 >/dev/null
needsSections="(a whole number from 0 to 65535 is needed)"
run_case "command-line usedump" 1 "Invalid value of option -u (--usedump): 99999999999 $needsSections" \
  -u 99999999999 >/dev/null
run_case "command-line usedump" 1 "Invalid value of option -u (--usedump): x $needsSections" -u x >/dev/null
run_case "command-line portion" 1 \
  "Invalid value of option -p (--portion): x (a whole number from 1 to 2147483647 is needed)" -p x >/dev/null
# Statistics only write no star file, so equal organism IDs do no harm there.
edit="sed -i 's/second_species/one/' config.ini"
dir=$(fresh_copy tiny)
(cd "$dir" && eval "$edit" && expect_status 0 "$TRELVIK" -e yes config.ini)

# A hits list with CR line ends, blank lines and no final line end gives the
# outputs of the plain list.
# Sequence files whose letter lines end in blanks and tabs (or hold them)
# give the clean files' lengths, and so the same outputs.
plain=$(fresh_copy tiny)
crlf=$(fresh_copy tiny)
printf '\r\nhits/a.hits\r\n\r\n   \r\n' >"$crlf/hits/list.txt"
blanks=$(fresh_copy tiny)
sed -i '/^>/!s/$/ \t /; /^>/!s/^\(.....\)/\1\t/' "$blanks/seq/one.fa" "$blanks/seq/two.fa"
for dir in "$plain" "$crlf" "$blanks"; do
  mkdir -p "$dir/out"
  (cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
done
grep -q 'Warning: characters' "$blanks/trvk_log.txt" && fail "blanks in letter lines were warned of"
for file in one.stf second_species.stf tiny.hub dump/0.0.txt dump/1.0.txt dump/t0.0.txt dump/t1.0.txt; do
  cmp -s "$plain/out/$file" "$crlf/out/$file" || fail "$file differs with a CR/LF hits list"
  cmp -s "$plain/out/$file" "$blanks/out/$file" || fail "$file differs with blanks in the letter lines"
done
echo "input checks passed"
