#!/usr/bin/env bash
# Installs what Vantrel needs on Debian 12. Idempotent: installs only what is missing.
#   scripts/install-deps.sh          build and run
#   scripts/install-deps.sh --test   also what the tests use (pty pairs, FTP server, X, audio,
#                                    clang with its libFuzzer and sanitizer runtimes, lld)
#   scripts/install-deps.sh --screenshots   also Xvfb and Chromium for scripts/screenshots.sh
#   scripts/install-deps.sh --package       also what scripts/package.sh needs
set -euo pipefail

packages=(build-essential cmake ninja-build ccache pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev
          libgl1-mesa-dev qt6-qpa-plugins
          qt6-httpserver-dev qt6-websockets-dev libsystemd-dev)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(clang-format socat python3-pyftpdlib xvfb xauth pulseaudio pulseaudio-utils
               dbus dbus-bin at-spi2-core)
    # The status endpoint's metrics are read by Prometheus's own parser; the
    # unit is checked by systemd-analyze.
    packages+=(python3-prometheus-client systemd)
    # The full-disk test mounts a small tmpfs of its own.
    packages+=(mount)
    # The package check: cpack reads the binaries' library needs with file.
    packages+=(file)
    # Tests with signs each get a loopback of their own (ip brings it up).
    packages+=(iproute2)
    # The fuzz targets: libclang-rt-14-dev holds libclang_rt.fuzzer, asan and ubsan.
    packages+=(clang libclang-rt-14-dev)
    # Links the sixty-odd sanitized executables several times faster than ld.
    packages+=(lld)
fi
if [[ "${1:-}" == "--package" || "${1:-}" == "--test" ]]; then
    # cpack reads the programs' library needs (dpkg-shlibdeps, file) and strips them.
    packages+=(dpkg-dev file binutils)
fi
if [[ "${1:-}" == "--screenshots" ]]; then
    # Only the pictures need a browser (the status page is shot in Chromium):
    # it is a third of what the tests would download, so they do without.
    packages+=(xvfb xauth chromium)
fi

# One query for all of them: one per package takes seconds on a busy machine.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
    if ! grep -qx "$p install ok installed" <<<"$installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    # On a throw-away CI machine dpkg need not sync every file it unpacks; that
    # is most of the install's time there.
    dpkg_options=()
    if [[ "${CI:-}" == true ]]; then dpkg_options=(-o Dpkg::Options::=--force-unsafe-io); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${dpkg_options[@]}" "${missing[@]}"
fi
