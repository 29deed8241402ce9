#!/usr/bin/env bash
# Builds the Debian package parlune-models_<version>_all.deb from a model release folder (as
# tools/build-release.sh writes it: RELEASE_DIR/<key>/<key>-py3-none-any.whl with the
# treebank's LICENSE.txt beside it) and prints its path. The package installs every model
# package of the release into /usr/share/parlune-models, which the application reads in place
# for every user; each model's licence goes into its copyright file. It depends on a parlune
# package of the same engine series (parlune provides parlune-engine-<major.minor>).
# The same release gives the same bytes: times come from SOURCE_DATE_EPOCH (default: the
# newest model package), members are sorted and owned by root.
#
# Usage: tools/build-models-package.sh [options] RELEASE_DIR
#   --out DIR         where the package goes (default RELEASE_DIR)
#   --version V       the package version (default the models' version, e.g. 1.1.0; give a
#                     higher one, e.g. 1.1.0+2, for a rebuilt release of the same series)
#   --compression C   dpkg-deb compressor: gzip (default; the model packages are compressed
#                     already, xz gains nothing and takes ten times as long), xz or none
set -euo pipefail

die() { echo "build-models-package: $*" >&2; exit 1; }
usage() { sed -n '2,/^[^#]/{/^#/p}' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

out_dir=
version=
compression=gzip
while [ $# -gt 0 ]; do
  case $1 in
    --out) out_dir=${2:?--out needs a folder}; shift 2 ;;
    --version) version=${2:?--version needs a version}; shift 2 ;;
    --compression) compression=${2:?--compression needs xz, gzip or none}; shift 2 ;;
    -h|--help) usage ;;
    --) shift; break ;;
    -*) die "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || usage
release_dir=$(cd "$1" && pwd) || die "no release folder $1"
out_dir=${out_dir:-$release_dir}
case $compression in xz|gzip|none) ;; *) die "--compression must be xz, gzip or none" ;; esac
command -v dpkg-deb >/dev/null || die "dpkg-deb is needed"
command -v jq >/dev/null && command -v unzip >/dev/null || die "jq and unzip are needed"

# The model packages: <key>/<key>-py3-none-any.whl, key "<model name>-<version>".
mapfile -t packages < <(cd "$release_dir" && LC_ALL=C ls -d -- */*-py3-none-any.whl 2>/dev/null | LC_ALL=C sort)
[ ${#packages[@]} -gt 0 ] || die "no model packages (<key>/<key>-py3-none-any.whl) in $release_dir"
series=
newest=0
for path in "${packages[@]}"; do
  file=${path#*/}
  key=${file%-py3-none-any.whl}
  [ "${path%%/*}" = "$key" ] || die "$path: the folder is not named by the model key $key"
  [[ $key =~ ^[a-z][a-z0-9_]*-([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || die "$path: '$key' is no model key"
  this_series=${BASH_REMATCH[1]}.${BASH_REMATCH[2]}
  [ -z "$series" ] || [ "$series" = "$this_series" ] ||
    die "$path: models of engine $this_series and $series cannot share one package"
  series=$this_series
  [ -f "$release_dir/$key/LICENSE.txt" ] || die "$key/LICENSE.txt not found: every model needs its licence"
  model_version=${key#*-}
  if [ -z "${default_version:-}" ] || dpkg --compare-versions "$model_version" gt "$default_version"; then
    default_version=$model_version
  fi
  mtime=$(stat -c %Y "$release_dir/$path")
  [ "$mtime" -gt "$newest" ] && newest=$mtime
done
version=${version:-$default_version}
[[ $version =~ ^[0-9][A-Za-z0-9.+~]*$ ]] || die "'$version' is no Debian version of a native package"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$newest}

work=$(mktemp -d "${TMPDIR:-/tmp}/parlune-models-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
umask 022
root=$work/root
share=$root/usr/share/parlune-models
doc=$root/usr/share/doc/parlune-models
mkdir -p "$share" "$doc" "$root/DEBIAN"

# The model's meta.json field `field`, or `fallback`.
meta_field() {
  local package=$1 key=$2 filter=$3 fallback=$4 value
  value=$(unzip -p "$package" "${key%%-*}/$key/meta.json" 2>/dev/null | jq -r "$filter" 2>/dev/null) || true
  [ -n "$value" ] && [ "$value" != null ] && echo "$value" || echo "$fallback"
}

# A licence name as Debian's copyright format writes it: "CC BY-SA 4.0" -> "CC-BY-SA-4.0",
# "GNU GPL 3.0" -> "GPL-3.0"; "and"/"or" stay.
licence_short_name() {
  sed -e 's/GNU GPL \([0-9.]*\)/GPL-\1/g' -e 's/CC \(BY[-A-Z]*\) \([0-9.]*\)/CC-\1-\2/g' <<<"$1"
}

languages=()
year=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)
{
  echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  echo "Upstream-Name: Parlune language models"
  echo "Upstream-Contact: Orvale <parlune@orvale.org>"
  echo "Comment: Each model is trained by Parlune on Universal Dependencies treebank data and"
  echo " carries the licence of that data, given in full with its file below."
  for path in "${packages[@]}"; do
    file=${path#*/}
    key=${file%-py3-none-any.whl}
    cp "$release_dir/$path" "$share/$file"
    licence=$(licence_short_name "$(meta_field "$share/$file" "$key" .license unknown)")
    treebanks=$(meta_field "$share/$file" "$key" '[.sources[]?.name] | join(", ")' "its treebank")
    # The language as the treebank names it: UD_English-EWT -> English.
    language=$(sed -n 's/^UD_\([^-+,]*\).*/\1/p' <<<"$treebanks" | tr _ ' ')
    languages+=("${language:-${key:0:2}}")
    echo
    echo "Files: usr/share/parlune-models/$file"
    echo "Copyright: $year Orvale (the trained model)"
    echo " the contributors of $treebanks, Universal Dependencies (its training data)"
    echo "License: $licence"
    # The licence text as a field's continuation lines: blank lines become " .".
    sed -e 's/[[:space:]]*$//' -e 's/^$/./' -e 's/^/ /' "$release_dir/$key/LICENSE.txt"
  done
} >"$doc/copyright"

date_rfc=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
language_list=$(printf '%s\n' "${languages[@]}" | LC_ALL=C sort -u | paste -sd, | sed 's/,/, /g')
cat >"$doc/changelog" <<EOF
parlune-models ($version) stable; urgency=medium

  * Model release $version: ${#packages[@]} models for engine $series.

 -- Orvale <parlune@orvale.org>  $date_rfc
EOF
gzip -9n "$doc/changelog"

installed_size=$(du -sk --apparent-size "$root/usr" | cut -f1)
description=$(fold -s -w 72 <<EOF | sed 's/ *$//; s/^/ /'
Every language model of the Parlune model release $version, installed for all users of this computer in /usr/share/parlune-models. Parlune lists them like its shipped model and reads them in place; each user's own downloaded models are kept. Languages: $language_list.
EOF
)
cat >"$root/DEBIAN/control" <<EOF
Package: parlune-models
Version: $version
Architecture: all
Maintainer: Orvale <parlune@orvale.org>
Installed-Size: $installed_size
Depends: parlune, parlune-engine-$series
Section: science
Priority: optional
Multi-Arch: foreign
Description: all language models of Parlune for every user
$description
EOF
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$out_dir"
deb=$(cd "$out_dir" && pwd)/parlune-models_${version}_all.deb
dpkg-deb --root-owner-group -Z"$compression" -b "$root" "$deb.tmp" >/dev/null
mv "$deb.tmp" "$deb"
echo "$deb"
