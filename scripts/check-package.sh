#!/usr/bin/env bash
# Checks the release packages that scripts/package.sh made, as an administrator
# would meet them, and the service unit where systemd is there to read it:
# each package holds what it must, its programs are stripped and carry no
# sanitizer, its dependencies are listed (the headless one without the widget
# library), and the version the program says is the package's.
#   scripts/check-package.sh [packages-folder]     (default: packages/)
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-packages}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "check-package: $*" >&2
    exit 1
}

check_deb() {
    local deb=$1 name=$2
    local root="$work/$name" listing depends version said
    listing=$(dpkg-deb -c "$deb")
    for path in ./usr/bin/vantrel ./usr/bin/vantrel-signsim ./usr/lib/systemd/system/vantrel.service \
                ./usr/share/doc/$name/README.md ./usr/share/doc/$name/copyright \
                ./usr/share/man/man1/vantrel.1 ./usr/share/man/man1/vantrel-signsim.1; do
        grep -q " $path\$" <<<"$listing" || fail "$deb lacks $path"
    done
    grep -q ' \./lib/' <<<"$listing" && fail "$deb installs below /lib instead of /usr/lib"
    mkdir -p "$root/control"
    dpkg-deb -x "$deb" "$root"
    dpkg-deb -e "$deb" "$root/control"
    for script in postinst prerm postrm; do
        [[ -x "$root/control/$script" ]] || fail "$deb lacks its $script script"
    done
    grep -q 'deluser' "$root/control/postrm" || fail "$deb's postrm does not remove the user on purge"
    for program in vantrel vantrel-signsim; do
        local binary="$root/usr/bin/$program"
        file -b "$binary" | grep -q ', stripped' || fail "$deb: $program is not stripped"
        if readelf -s --wide "$binary" | grep -q '__asan\|__ubsan'; then
            fail "$deb: $program is built with a sanitizer"
        fi
    done
    depends=$(dpkg-deb -f "$deb" Depends)
    grep -q 'libqt6core6' <<<"$depends" || fail "$deb lists no Qt dependency: '$depends'"
    grep -q 'adduser' <<<"$depends" || fail "$deb does not depend on adduser"
    if [[ $name == vantrel-headless ]]; then
        grep -q 'libqt6widgets6' <<<"$depends" && fail "$deb depends on the widget library: $depends"
        readelf -d "$root/usr/bin/vantrel" | grep -q 'libQt6Widgets' && fail "$deb: vantrel links Qt Widgets"
    fi
    version=$(dpkg-deb -f "$deb" Version)
    said=$("$root/usr/bin/vantrel" --version)
    [[ $said == "vantrel $version" ]] || fail "$deb is version $version, its program says '$said'"
    grep -q "\"Vantrel $version\"" "$root/usr/share/man/man1/vantrel.1" || fail "$deb: the manual page is not of $version"
    compgen -G "$folder/$name-dbgsym_${version}_*.ddeb" >/dev/null || fail "no debugging symbols package for $name"
    echo "$(basename "$deb"): contents, maintainer scripts, stripped, no sanitizer, version $version, depends on: $depends"
}

shopt -s nullglob
windows=("$folder"/vantrel_*.deb)
headless=("$folder"/vantrel-headless_*.deb)
((${#windows[@]} == 1)) || fail "expected one vantrel_*.deb in $folder, found ${#windows[@]} (run scripts/package.sh)"
((${#headless[@]} == 1)) || fail "expected one vantrel-headless_*.deb in $folder, found ${#headless[@]}"
check_deb "${windows[0]}" vantrel
check_deb "${headless[0]}" vantrel-headless

if command -v systemd-analyze >/dev/null 2>&1; then
    # The unit names /usr/bin/vantrel, which a build machine need not have: point it at the package's.
    sed "s#/usr/bin/vantrel#$work/vantrel-headless/usr/bin/vantrel#" \
        "$work/vantrel-headless/usr/lib/systemd/system/vantrel.service" >"$work/vantrel.service"
    if ! systemd-analyze verify "$work/vantrel.service"; then
        fail "systemd-analyze verify found problems in packaging/vantrel.service"
    fi
    echo "vantrel.service: systemd-analyze verify passed"
else
    echo "vantrel.service: not verified, systemd-analyze is not on this machine"
fi
