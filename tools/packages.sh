# The Debian packages the project builds and runs with; sourced by the tool scripts.
CELVANE_PACKAGES=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libzip-dev libisal-dev libpugixml-dev libuchardet-dev libssl-dev
  libcurl4-openssl-dev nlohmann-json3-dev libpcre2-dev
  qt6-base-dev qt6-svg-dev adwaita-icon-theme libgl-dev fonts-liberation2 xvfb xauth
  libsecret-1-dev gnome-keyring dbus-daemon
  desktop-file-utils universal-ctags poppler-utils
)

celvane_install_packages() {
  local missing=() p
  for p in "${CELVANE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # A minimal Debian has no sudo: root installs directly, anyone else needs sudo or root.
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing Debian packages: ${missing[*]}" >&2
      echo "Run this script as root (su -), or install them as root: apt-get install ${missing[*]}" >&2
      return 1
    fi
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
