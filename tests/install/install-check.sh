#!/bin/sh
# Installs the built tree under a fresh prefix and checks what a desktop sees there: the desktop
# entry passes desktop-file-validate, starts the program installed under that prefix and claims
# the app's windows, the three links reach the bundle's programs, and the module the app loads for
# updates is installed beside its program with every library it needs found; removing every file
# the install manifest names leaves no file behind.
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
module=$(dirname "$(readlink -f "$prefix/bin/Quorvel")")/../Frameworks/libUpdateKitBackend.so
[ -f "$module" ] || { echo "no update backend module at $module" >&2; exit 1; }
if ldd "$module" | grep -q "not found"; then
    echo "the update backend module misses a library" >&2
    exit 1
fi

# What the README's uninstall command does: every file, link and entry installed is in the manifest.
xargs -d '\n' rm -f < "$build/install_manifest.txt"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || { echo "left after removing by the manifest:" >&2; echo "$left" >&2; exit 1; }
