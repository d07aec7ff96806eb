#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what a desktop needs to open a
# ".wf" from a file manager: the two programs, the desktop entry that hands the file to
# the editor's command line, the MIME type of ".wf" and the icons both name.
#   install-test.sh <build folder>
set -uo pipefail
BUILD="$1"
DEST="$(mktemp -d)"
trap 'rm -rf "$DEST"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! DESTDIR="$DEST" cmake --install "$BUILD" --prefix /usr >"$DEST/install.log" 2>&1; then
  cat "$DEST/install.log"
  echo "FAIL: cmake --install failed"
  exit 1
fi
SHARE="$DEST/usr/share"
for program in wirefold wirefold-services; do
  [ -x "$DEST/usr/bin/$program" ] || fail "bin/$program is not installed as a program"
done

DESKTOP="$SHARE/applications/wirefold.desktop"
MIME="$SHARE/mime/packages/wirefold.xml"
APP_ICON="$SHARE/icons/hicolor/scalable/apps/wirefold.svg"
FILE_ICON="$SHARE/icons/hicolor/scalable/mimetypes/application-x-wirefold-project.svg"
for f in "$DESKTOP" "$MIME" "$APP_ICON" "$FILE_ICON"; do
  [ -f "$f" ] || fail "${f#$DEST} is missing"
done

# The desktop entry: an application that takes one file on its command line.
entry() { sed -n "s/^$1=//p" "$DESKTOP" | head -1; }
[ "$(head -1 "$DESKTOP")" = "[Desktop Entry]" ] || fail "the desktop entry has no [Desktop Entry] group first"
[ "$(entry Type)" = "Application" ] || fail "Type is $(entry Type)"
[ "$(entry Exec)" = "wirefold %f" ] || fail "Exec is '$(entry Exec)', not the command-line route 'wirefold %f'"
[ "$(entry Icon)" = "wirefold" ] || fail "Icon is $(entry Icon)"
[[ ";$(entry MimeType)" == *";application/x-wirefold-project;"* ]] || fail "MimeType is '$(entry MimeType)'"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$DESKTOP" || fail "desktop-file-validate refuses the entry"
fi

# The MIME type and the two pictures are well-formed XML saying what the entry expects.
python3 - "$MIME" "$APP_ICON" "$FILE_ICON" <<'PY' || fail "the MIME type or an icon is not what the desktop entry names"
import sys, xml.etree.ElementTree as ET
mime, app_icon, file_icon = sys.argv[1:]
ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
types = ET.parse(mime).getroot().findall("m:mime-type", ns)
assert [t.get("type") for t in types] == ["application/x-wirefold-project"], types
globs = [g.get("pattern") for g in types[0].findall("m:glob", ns)]
assert globs == ["*.wf"], globs
icon = types[0].find("m:generic-icon", ns)
assert icon is not None and icon.get("name") == "application-x-wirefold-project"
for svg in (app_icon, file_icon):
    root = ET.parse(svg).getroot()
    assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
    assert root.get("viewBox"), svg
PY

# Where the desktop's MIME tool is installed: it takes the package and maps "*.wf".
if command -v update-mime-database >/dev/null; then
  update-mime-database "$SHARE/mime" >/dev/null 2>&1 || fail "update-mime-database refuses the package"
  grep -q "application/x-wirefold-project:\*\.wf" "$SHARE/mime/globs2" || fail "the MIME database does not map *.wf"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "install: editor, stand-in, desktop entry, MIME type and icons in place"
