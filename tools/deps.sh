# Installs the Debian packages the build and the tests need, when they are missing: help2man
# makes the man page, dpkg-dev and file let CPack work out the package's dependencies, Xvfb
# serves the test of an X server going away, desktop-file-utils and appstream check the desktop
# entry and the metainfo.
# Sourced by ./run and ./test.
DEERHUNT_PACKAGES="g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libgl1-mesa-dri libegl1 libegl-dev
  fonts-dejavu-core fontconfig libfontconfig-dev zlib1g-dev libpng-dev libglm-dev librecast-dev
  help2man dpkg-dev file xvfb desktop-file-utils appstream"

deerhunt_install_deps() {
    local missing=()
    for pkg in $DEERHUNT_PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    if [ "$(id -u)" -eq 0 ]; then
        echo "installing missing packages: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "missing Debian packages: ${missing[*]}" >&2
        echo "install them with: sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
}
