#!/usr/bin/env bash
# Derives the source-package entries this machine needs from its own binary
# package configuration, so that no package address is ever spelled out here.
#
#   apt_src_entries.sh APT_ETC_DIR CODENAME
#
# Reads APT_ETC_DIR/sources.list and APT_ETC_DIR/sources.list.d/*.list and
# *.sources (one-line and deb822 forms). For each enabled "deb" entry whose
# suite is CODENAME or CODENAME-<something>, prints a deb822 stanza of type
# deb-src with the same addresses, suites, components and signing key.
# Exit status: 0 stanzas printed; 3 a deb-src entry for CODENAME already
# exists (nothing printed); 1 no usable entry (a message says what was sought).
set -euo pipefail

etc=${1:?apt configuration folder}
codename=${2:?suite code name}

files=()
[ -f "$etc/sources.list" ] && files+=("$etc/sources.list")
for f in "$etc"/sources.list.d/*.list "$etc"/sources.list.d/*.sources; do
  [ -f "$f" ] && files+=("$f")
done

# Every entry becomes one record: type, URIs, suites, components, signing key,
# separated by tabs; a key written inline keeps its lines joined by \001.
records() {
  local f
  for f in "${files[@]}"; do
    case "$f" in
      *.sources) awk '
        function flush() {
          if (types != "" && enabled != "no") {
            n = split(types, t, " ")
            for (i = 1; i <= n; i++) printf "%s\t%s\t%s\t%s\t%s\n", t[i], uris, suites, comps, key
          }
          types = ""; uris = ""; suites = ""; comps = ""; key = ""; enabled = ""; field = ""
        }
        /^#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ {
          if (field == "signed-by") { line = $0; key = key "\001" line }
          next
        }
        {
          field = tolower(substr($0, 1, index($0, ":") - 1))
          value = substr($0, index($0, ":") + 1)
          gsub(/^[ \t]+|[ \t]+$/, "", value)
          if (field == "types") types = value
          else if (field == "uris") uris = value
          else if (field == "suites") suites = value
          else if (field == "components") comps = value
          else if (field == "signed-by") key = value
          else if (field == "enabled") enabled = tolower(value)
        }
        END { flush() }' "$f" ;;
      *) awk '
        /^[ \t]*(#|$)/ { next }
        {
          type = $1; key = ""; i = 2
          if ($2 ~ /^\[/) {
            opts = ""
            while (i <= NF) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } ; i++ }
            gsub(/[\[\]]/, "", opts)
            n = split(opts, o, " ")
            for (j = 1; j <= n; j++) if (o[j] ~ /^signed-by=/) key = substr(o[j], 11)
          }
          uri = $i; suite = $(i + 1); comps = ""
          for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
          printf "%s\t%s\t%s\t%s\t%s\n", type, uri, suite, comps, key
        }' "$f" ;;
    esac
  done
}

ours() {  # the suites of a record that belong to CODENAME, space-separated
  local s out=""
  for s in $1; do
    case "$s" in "$codename"|"$codename"-*) out="$out${out:+ }$s";; esac
  done
  printf '%s' "$out"
}

all=$(records)
while IFS=$'\t' read -r type uris suites comps key; do
  [ "$type" = "deb-src" ] && [ -n "$(ours "$suites")" ] && exit 3
done <<< "$all"

printed=0
while IFS=$'\t' read -r type uris suites comps key; do
  [ "$type" = "deb" ] || continue
  mine=$(ours "$suites")
  [ -n "$mine" ] && [ -n "$uris" ] && [ -n "$comps" ] || continue
  [ $printed -eq 1 ] && echo
  echo "Types: deb-src"
  echo "URIs: $uris"
  echo "Suites: $mine"
  echo "Components: $comps"
  case "$key" in
    "") ;;
    $'\001'*) printf 'Signed-By:%s\n' "$key" | tr '\001' '\n' ;;
    *) printf 'Signed-By: %s\n' "$key" | tr '\001' '\n' ;;
  esac
  printed=1
done <<< "$all"

if [ $printed -eq 0 ]; then
  echo "no enabled 'deb' entry for the suite '$codename' (or '$codename-*') in $etc/sources.list or $etc/sources.list.d/*.list, *.sources" >&2
  exit 1
fi
