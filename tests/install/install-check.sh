#!/bin/sh
# Installs the built tree under a fresh prefix and checks what a desktop sees there: the desktop
# entry passes desktop-file-validate, starts the program installed under that prefix and claims
# the app's windows, and the three links reach the bundle's programs.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/dev.tessom.quorvel.desktop
desktop-file-validate "$entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "$prefix/bin/Quorvel" ] || { echo "Exec is '$exec_line'" >&2; exit 1; }
# Taskbars group the windows (class "Quorvel") under this entry.
grep -qx 'StartupWMClass=Quorvel' "$entry" || { echo "StartupWMClass is missing" >&2; exit 1; }
for program in Quorvel quorvel quorvel-mcp; do
    [ -x "$prefix/bin/$program" ] || { echo "bin/$program does not reach a program" >&2; exit 1; }
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/dev.tessom.quorvel.svg" ]
"$prefix/bin/quorvel" --version >/dev/null
