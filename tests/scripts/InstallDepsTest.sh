#!/usr/bin/env bash
# InstallDepsTest.sh SCRIPT CASE: runs scripts/install-deps against fake package
# tools, as on a machine that has never seen the project.
#   missing   dpkg-query knows only some packages (and exits 1, as the real one
#             does); the script must ask apt-get for every other one and exit 0
#   no-root   not root and no usable sudo: nothing is installed, and one line
#             gives the command that would install what is missing
set -euo pipefail
script="$1"
case_name="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# The packages the script wants, read from the script itself.
mapfile -t wanted < <(bash -c 'eval "$(sed -n "/^packages=(/,/^)/p" "$1")"; printf "%s\n" "${packages[@]}"' _ "$script")
[[ ${#wanted[@]} -gt 5 ]] || { echo "could not read the package list from $script"; exit 1; }

# Two packages count as installed, and a third is provided by another (as
# NodeSource's nodejs provides npm); dpkg-query has never heard of the rest.
already=("${wanted[0]}" "${wanted[3]}" npm)
printf '%s|\n' "${wanted[0]}" >"$work/installed"
printf 'nodejs-from-elsewhere|npm (= 1.0), node-legacy\n' >>"$work/installed"
printf '%s|\n' "${wanted[3]}" >>"$work/installed"

# Like the real one: asked about names, it exits 1 if any is unknown; asked
# about nothing, it lists every package it knows.
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
names=()
for a in "$@"; do
    case "$a" in -*) ;; *) names+=("$a") ;; esac
done
if [[ ${#names[@]} -eq 0 ]]; then
    # Listing, it still exits 1, as some dpkg-query versions do: the script must read lines, not the status.
    while IFS='|' read -r name provides; do echo "ii |$name|$provides"; done <"$FAKE_STATE/installed"
    exit 1
fi
unknown=0
for a in "${names[@]}"; do
    if grep -q "^$a|" "$FAKE_STATE/installed"; then echo "ii |$a|"; else echo "dpkg-query: no packages found matching $a" >&2; unknown=1; fi
done
exit $unknown
FAKE
cat >"$work/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$FAKE_STATE/apt-get.log"
FAKE
cat >"$work/bin/sudo" <<'FAKE'
#!/usr/bin/env bash
exit 1
FAKE
cat >"$work/bin/npm" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$FAKE_STATE/npm.log"
FAKE
case "$case_name" in
    missing) uid=0 ;;
    no-root) uid=1000 ;;
    *) echo "unknown case $case_name"; exit 2 ;;
esac
cat >"$work/bin/id" <<FAKE
#!/usr/bin/env bash
echo $uid
FAKE
chmod +x "$work/bin/"*

status=0
FAKE_STATE="$work" PATH="$work/bin:$PATH" bash "$script" >"$work/out" 2>"$work/err" || status=$?

fail() { echo "FAIL ($case_name): $*"; echo "--- stderr:"; cat "$work/err"; exit 1; }
expected_missing=()
for p in "${wanted[@]}"; do
    [[ " ${already[*]} " == *" $p "* ]] || expected_missing+=("$p")
done

case "$case_name" in
    missing)
        [[ $status -eq 0 ]] || fail "exit status $status, expected 0"
        grep -q '^install ' "$work/apt-get.log" || fail "apt-get install was never called"
        asked=" $(grep '^install ' "$work/apt-get.log") "
        for p in "${expected_missing[@]}"; do
            [[ "$asked" == *" $p "* ]] || fail "did not ask for $p"
        done
        for p in "${already[@]}"; do
            [[ "$asked" != *" $p "* ]] || fail "asked again for $p, which is installed"
        done
        grep -q '^update' "$work/apt-get.log" || fail "no apt-get update before the install"
        [[ $(grep -c 'installing' "$work/err") -eq 1 ]] || fail "expected one line saying what is being installed"
        ;;
    no-root)
        [[ $status -ne 0 ]] || fail "exit status 0 although nothing could be installed"
        [[ ! -e "$work/apt-get.log" ]] || fail "apt-get was called without root"
        [[ $(wc -l <"$work/err") -eq 1 ]] || fail "expected exactly one line on stderr"
        line="$(cat "$work/err") "
        [[ "$line" == *"sudo apt-get install -y "* ]] || fail "the line gives no install command"
        for p in "${expected_missing[@]}"; do
            [[ "$line" == *" $p "* ]] || fail "the command leaves out $p"
        done
        ;;
esac
echo "ok ($case_name)"
