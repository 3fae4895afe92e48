#!/usr/bin/env bash
# The Debian package as a user gets it: it holds the programs, manual pages,
# desktop entry, icon and metainfo with Debian's permissions and checksums;
# its dependencies were computed; lintian finds no error; and the programs
# unpacked from it work: the show opens its window under a private X server
# and ends on Esc with status 0, leaving no process behind, and the tools
# answer --help, --version and a bad option as their usage says.
#
# usage: package_deb.sh DEB; needs PROBE (x11_probe)
# exit 0 pass, 1 fail, 77 skipped
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
WIREFOLK=unset
source "$here/lib.sh"

deb=${1:-}
[[ -f "$deb" ]] || fail "usage: package_deb.sh DEB (no package at '$deb')"
for tool in dpkg-deb lintian Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skip: $tool not installed"; exit 77; }
done
[[ -x ${PROBE:-} ]] || { echo "skip: PROBE (x11_probe) not given"; exit 77; }

# The version every part must carry is the project's, read from the source.
version=$(sed -n 's/^project(Wirefolk VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[[ -n "$version" ]] || fail "no project version in $source_dir/CMakeLists.txt"
arch=$(dpkg --print-architecture)
[[ "$(basename "$deb")" == "wirefolk_${version}_${arch}.deb" ]] ||
  fail "the package is named $(basename "$deb"), not wirefolk_${version}_${arch}.deb"

# --- control fields ---------------------------------------------------------
for field in Package:wirefolk Version:"$version" Architecture:"$arch" Section:graphics; do
  got=$(dpkg-deb -f "$deb" "${field%%:*}")
  [[ "$got" == "${field#*:}" ]] || fail "${field%%:*} is '$got', not '${field#*:}'"
done
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *libsdl2* ]] || fail "Depends was not computed from the programs: '$depends'"
[[ "$depends" == *libc6* ]] || fail "Depends lacks the C library, so it was not computed: '$depends'"
echo "Depends: $depends"

# --- contents: path and mode of what a user relies on ----------------------
dpkg-deb -c "$deb" >"$work/contents"
mode_of() { awk -v p="./$1" '$6 == p { print $1 "/" $2 }' "$work/contents"; }
app_id=org.example.wirefolk
expected=(
  "usr/bin/wirefolk -rwxr-xr-x/root/root"
  "usr/bin/wirefolk-forge -rwxr-xr-x/root/root"
  "usr/bin/wirefolk-capture -rwxr-xr-x/root/root"
  "usr/share/man/man6/wirefolk.6.gz -rw-r--r--/root/root"
  "usr/share/man/man1/wirefolk-forge.1.gz -rw-r--r--/root/root"
  "usr/share/man/man1/wirefolk-capture.1.gz -rw-r--r--/root/root"
  "usr/share/applications/$app_id.desktop -rw-r--r--/root/root"
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg -rw-r--r--/root/root"
  "usr/share/metainfo/$app_id.metainfo.xml -rw-r--r--/root/root"
  "usr/share/doc/wirefolk/copyright -rw-r--r--/root/root"
)
for row in "${expected[@]}"; do
  path=${row%% *}
  got=$(mode_of "$path")
  [[ -n "$got" ]] || fail "the package lacks /$path"
  [[ "$got" == "${row#* }" ]] || fail "/$path is $got, not ${row#* }"
done
# Nothing else is writable by others or executable outside /usr/bin.
awk '$1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print }
     $1 ~ /^d/ && $1 != "drwxr-xr-x" { print }' "$work/contents" >"$work/odd_modes"
[[ ! -s "$work/odd_modes" ]] || fail "files with unusual modes: $(cat "$work/odd_modes")"

# The checksums in the control area match the files.
dpkg-deb -e "$deb" "$work/control"
[[ -s "$work/control/md5sums" ]] || fail "the package has no md5sums"
root=$work/root
dpkg-deb -x "$deb" "$root"
(cd "$root" && md5sum --quiet -c "$work/control/md5sums") || fail "md5sums do not match the files"
grep -q " usr/bin/wirefolk$" "$work/control/md5sums" || fail "md5sums does not cover usr/bin/wirefolk"

# --- the parts refer to each other ------------------------------------------
desktop=$root/usr/share/applications/$app_id.desktop
exec_name=$(sed -n 's/^Exec=//p' "$desktop")
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[[ -x "$root/usr/bin/$exec_name" ]] || fail "the desktop entry runs '$exec_name', which the package lacks"
[[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg" ]] ||
  fail "the desktop entry's icon '$icon_name' is not in the package"
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli refuses the metainfo: $(cat "$work/appstream.log")"
fi

# The show's manual page lists the README's keys, each with its meaning.
trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
man_text=$(LC_ALL=C.UTF-8 MANWIDTH=400 man -l "$root/usr/share/man/man6/wirefolk.6.gz" 2>/dev/null | tr -s ' \n' ' ')
keys=0
while IFS='|' read -r _ key meaning _; do
  key=$(trim "$key") meaning=$(trim "$meaning")
  [[ "$man_text" == *"$key $meaning"* ]] || fail "wirefolk(6) lacks the key '$key': '$meaning'"
  keys=$((keys + 1))
done < <(sed -n '/^## Keys/,/^## /p' "$source_dir/README.md" | grep '^| ' | grep -v '^| key ')
((keys >= 4)) || fail "read only $keys keys from README.md's key table"
for page in man1/wirefolk-forge.1.gz man1/wirefolk-capture.1.gz man6/wirefolk.6.gz; do
  LC_ALL=C.UTF-8 MANWIDTH=400 man -l "$root/usr/share/man/$page" 2>/dev/null | grep -q "wirefolk $version" ||
    fail "$page does not carry version $version"
done

# --- lintian -----------------------------------------------------------------
# Its tags go to stdout; stderr has only remarks about lintian's own run.
lintian --fail-on error "$deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
  fail "lintian: $(cat "$work/lintian.log" "$work/lintian.err")"
echo "lintian: no error, $(wc -l <"$work/lintian.log") other tag(s)"
cat "$work/lintian.log"

# --- the tools' command lines -----------------------------------------------
# program | arguments | exit status | what stdout starts with ('' none) | stderr ('' none)
cases=(
  "wirefolk-forge|--help|0|usage: wirefolk-forge COMMAND|"
  "wirefolk-forge|--version|0|wirefolk-forge $version|"
  "wirefolk-forge|--no-such-option|2||Try 'wirefolk-forge --help'."
  "wirefolk-forge|sheet --no-such-option|2||Try 'wirefolk-forge sheet --help'."
  "wirefolk-capture|--help|0|Usage: wirefolk-capture|"
  "wirefolk-capture|--version|0|wirefolk-capture $version|"
  "wirefolk-capture|--no-such-option|2||Try 'wirefolk-capture --help'."
)
for row in "${cases[@]}"; do
  IFS='|' read -r program args status out err <<<"$row"
  code=0
  # shellcheck disable=SC2086  # the arguments are words
  "$root/usr/bin/$program" $args >"$work/out" 2>"$work/err" </dev/null || code=$?
  what="$program $args"
  [[ "$code" == "$status" ]] || fail "$what: exit status $code, not $status ($(head -c 300 "$work/err"))"
  if [[ -n "$out" ]]; then
    [[ "$(head -n 1 "$work/out")" == "$out"* ]] || fail "$what: stdout begins '$(head -n 1 "$work/out")', not '$out'"
  else
    [[ ! -s "$work/out" ]] || fail "$what: printed to stdout: $(head -c 300 "$work/out")"
  fi
  if [[ -n "$err" ]]; then
    grep -qF -- "$err" "$work/err" || fail "$what: stderr lacks '$err': $(head -c 300 "$work/err")"
  else
    [[ ! -s "$work/err" ]] || fail "$what: printed to stderr: $(head -c 300 "$work/err")"
  fi
done
# --version is exactly one line.
[[ "$("$root/usr/bin/wirefolk-forge" --version)" == "wirefolk-forge $version" ]] ||
  fail "wirefolk-forge --version prints more than its one line"

# --- the unpacked show under a private X server ------------------------------
WIREFOLK=$root/usr/bin/wirefolk
start_xvfb 1024x600x24
# No sound device here: the show plays to its silent clock.
SDL_AUDIODRIVER=no-such-device "$WIREFOLK" >"$work/show.log" 2>&1 &
show_pid=$!
wait_window Wirefolk 30
# Keys pressed while the show loads are lost; Esc waits for the first lines.
wait_drawing Wirefolk 30
focus Wirefolk
press Escape
wait_exit 10
((exit_code == 0)) || fail "the packaged show exited with $exit_code after Esc: $(tail -n 5 "$work/show.log")"
left=""
for exe in /proc/[0-9]*/exe; do
  [[ "$(readlink "$exe" 2>/dev/null)" == "$WIREFOLK" ]] && left+=" ${exe//[^0-9]/}"
done
[[ -z "$left" ]] || fail "processes of the packaged show are left:$left"

echo "pass: $(basename "$deb") holds, checks and runs the show and its tools"
