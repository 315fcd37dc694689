# Installs Debian packages that are missing; sourced by the project's scripts.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing Debian packages: ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What builds the program natively and for Windows.
BUILD_PACKAGES=(cmake ninja-build g++ libgtest-dev libbenchmark-dev
                g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64)
# What builds the unit tests and the fuzz targets under the sanitizers.
SANITIZER_PACKAGES=(clang libclang-rt-14-dev)
# What runs it: Wine with a virtual display for its message boxes.
WINE_PACKAGES=(wine wine64 xvfb xdotool)
# What the tests use besides.
# nsis: the package target also makes the setup program, which the tests install.
# python3-pytest-timeout: a test that hangs fails after its limit, and the run goes on.
TEST_PACKAGES=(python3 python3-pytest python3-pytest-timeout icoutils librsvg2-bin nsis osslsigncode openssl
               python3-pyside2.qtcore python3-pyside2.qtgui python3-pyside2.qtwidgets
               python3-pyside2.qtnetwork)
