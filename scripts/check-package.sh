#!/usr/bin/env bash
# Checks the release packages that scripts/package.sh made, as an administrator
# would meet them, and the service unit where systemd is there to read it:
# each package holds what it must, its programs are stripped and carry no
# sanitizer, its dependencies are listed (the headless one without any window,
# GUI, OpenGL or sound library), and the version the program says is the package's.
#   scripts/check-package.sh [packages-folder]     (default: packages/)
# With VANTREL_PACKAGE_CHROOT naming a Debian 12 tree (debootstrap bookworm DIR,
# as root), each package is also installed there as an administrator would,
# started for its version, and purged, and the tree must hold no file more
# than before (the user and its folder included).
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-packages}
work=$(mktemp -d)
mount_points=()
cleanup() {
    for point in "${mount_points[@]}"; do umount "$point" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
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
                ./usr/share/man/man1/vantrel.1 ./usr/share/man/man1/vantrel-signsim.1 \
                ./usr/share/vantrel/VantrelInstructions.rtf; do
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
        # A server pulls in no window, GUI, OpenGL or sound library.
        for library in libqt6widgets6 libqt6gui6 libqt6multimedia6 libqt6opengl6 libgl1 libegl1; do
            grep -q "$library" <<<"$depends" && fail "$deb depends on $library: $depends"
        done
        readelf -d "$root/usr/bin/vantrel" | grep -q 'libQt6Widgets\|libQt6Gui\|libQt6Multimedia' \
            && fail "$deb: vantrel links a Qt GUI or sound library"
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

chroot_check() {
    local tree=$1 deb=$2 name=$3
    local inside=/tmp/$(basename "$deb")
    cp "$deb" "$tree$inside"
    for fs in proc sys dev; do
        mount --bind "/$fs" "$tree/$fs"
        mount_points+=("$tree/$fs")
    done
    in_tree() { chroot "$tree" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
    # The dependencies first, then a tree to compare with, then the package itself.
    in_tree apt-get install -y -qq "$inside" >/dev/null
    in_tree dpkg --purge "$name" >/dev/null
    snapshot() {
        (cd "$tree" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp \
            -o -path ./var/cache -o -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/log \) -prune \
            -o -print | sort)
        getent -s files passwd vantrel 2>/dev/null || true
        grep '^vantrel:' "$tree/etc/passwd" "$tree/etc/group" "$tree/etc/shadow" 2>/dev/null || true
    }
    snapshot >"$work/before"
    in_tree dpkg -i "$inside" >/dev/null
    local said home
    said=$(in_tree /usr/bin/vantrel --version)
    [[ $said == "vantrel $(dpkg-deb -f "$deb" Version)" ]] || fail "$name in the tree says '$said'"
    home=$(in_tree getent passwd vantrel | cut -d: -f6)
    [[ $home == /var/lib/vantrel && -d "$tree/var/lib/vantrel" ]] || fail "$name: the user's home is '$home'"
    [[ $(in_tree stat -c %U /var/lib/vantrel) == vantrel ]] || fail "$name: /var/lib/vantrel is not the user's"
    in_tree id -nG vantrel | grep -qw dialout || fail "$name: vantrel is not in dialout"
    in_tree dpkg -r "$name" >/dev/null
    in_tree getent passwd vantrel >/dev/null || fail "$name: removing (not purging) took the user away"
    in_tree dpkg --purge "$name" >/dev/null
    snapshot >"$work/after"
    if ! diff -u "$work/before" "$work/after" >"$work/diff"; then
        cat "$work/diff" >&2
        fail "$name: the purge left the tree changed"
    fi
    for point in "${mount_points[@]}"; do umount "$point"; done
    mount_points=()
    rm -f "$tree$inside"
    echo "$name in $tree: installed (user vantrel, home /var/lib/vantrel, in dialout), says '$said', removed, purged without a trace"
}

if [[ -n "${VANTREL_PACKAGE_CHROOT:-}" ]]; then
    [[ -x "$VANTREL_PACKAGE_CHROOT/usr/bin/dpkg" ]] || fail "VANTREL_PACKAGE_CHROOT=$VANTREL_PACKAGE_CHROOT holds no Debian tree"
    chroot_check "$VANTREL_PACKAGE_CHROOT" "${headless[0]}" vantrel-headless
    chroot_check "$VANTREL_PACKAGE_CHROOT" "${windows[0]}" vantrel
fi
