#!/usr/bin/env bash
# The one list of system packages that building and running Wirefold need, and with
# --tests what the tests and benchmarks add. Installs what is missing (with sudo when not
# root); quiet and quick when all are there.
set -euo pipefail

# What building and running the editor needs.
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libxcb1-dev
  libpugixml-dev nlohmann-json3-dev libzip-dev zlib1g-dev libssl-dev
  libcpp-httplib-dev libqrencode-dev libsqlite3-dev qtkeychain-qt6-dev
  fonts-dejavu-core python3 unicode-data
  python3-fonttools fonts-font-awesome fonts-fork-awesome fonts-material-design-icons-iconfont
  fonts-materialdesignicons-webfont fonts-elusive-icons
)
# What the tests and benchmarks add: the test frameworks, a virtual display with a window
# manager, a browser for the web player, a QR reader, a PDF renderer, a keyring, a
# decimal-comma locale.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev locales
  xvfb xauth openbox poppler-utils
  chromium chromium-driver zbar-tools
  dbus-daemon gnome-keyring
)
[ "${1:-}" = "--tests" ] && PACKAGES+=("${TEST_PACKAGES[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale with a decimal comma, so the tests can prove numbers in files ignore the locale.
if [ "${1:-}" = "--tests" ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ -f /etc/locale.gen ]; then
    $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null 2>&1 || true
  fi
fi
