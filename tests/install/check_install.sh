#!/usr/bin/env bash
# Installs the build folder $1 into a scratch prefix and checks what the desktop finds there: the
# program, a valid freedesktop entry that opens every format the program reads, the icon it names
# and the manual page; then makes the Debian package of the same tree and checks what it holds and
# the packages it declares.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/usr"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

desktop="$prefix/share/applications/celvane.desktop"
for file in bin/celvane share/applications/celvane.desktop share/icons/hicolor/scalable/apps/celvane.svg \
  share/man/man1/celvane.1; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/celvane" ] || fail "bin/celvane is not executable"

if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the entry"
  key() { sed -n "s/^$1=//p" "$desktop"; }
  [ "$(key Exec)" = "celvane %f" ] || fail "Exec is '$(key Exec)'"
  [ "$(key GenericName)" = "Spreadsheet" ] || fail "GenericName is '$(key GenericName)'"
  [ "$(key Categories)" = "Office;Spreadsheet;" ] || fail "Categories is '$(key Categories)'"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$(key Icon).svg" ] || fail "no icon named '$(key Icon)'"
  # One type per format read: xlsx, xlsm, xls (2.1 to 97-2003), Excel 2003 XML, ods, CSV, HTML, SYLK.
  for type in application/vnd.openxmlformats-officedocument.spreadsheetml.sheet \
    application/vnd.ms-excel.sheet.macroEnabled.12 application/vnd.ms-excel application/xml \
    application/vnd.oasis.opendocument.spreadsheet text/csv text/html text/spreadsheet; do
    case ";$(key MimeType)" in *";$type;"*) ;; *) fail "MimeType lacks $type" ;; esac
  done
fi
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/celvane.svg" || fail "the icon is no SVG picture"
if command -v man >/dev/null; then
  man -l "$prefix/share/man/man1/celvane.1" 2>&1 | grep -q "celvane" || fail "the manual page does not format"
fi

# The package: the same files under /usr, and the packages the program runs with.
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >/dev/null)
deb=$(find "$scratch/deb" -maxdepth 1 -name 'celvane_*.deb' | head -n 1)
if [ -z "$deb" ]; then
  fail "cpack made no .deb"
else
  contents=$(dpkg-deb -c "$deb")
  for file in ./usr/bin/celvane ./usr/share/applications/celvane.desktop \
    ./usr/share/icons/hicolor/scalable/apps/celvane.svg ./usr/share/man/man1/celvane.1; do
    grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  for package in libqt6widgets6 libqt6svg6 libcurl4 libzip4 libsecret-1-0; do
    case ", $depends," in *", $package,"*) ;; *) fail "the package does not depend on $package" ;; esac
  done
fi

[ "$failed" -eq 0 ] && echo "install: the tree and the package hold what the desktop needs"
exit "$failed"
