#!/bin/sh
# The extension package the app writes, checked with the official MCP bundle packer: its manifest
# validates, it unpacks, the server inside is executable and stripped, and it answers an MCP
# client through the bundle it names.
set -eu
maker=$1 bundle=$2
mcpb=$(dirname "$0")/node_modules/.bin/mcpb
[ -x "$mcpb" ] || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

package=$("$maker" "$bundle/Contents/Helpers/quorvel" "$work")
"$mcpb" info "$package" >/dev/null
"$mcpb" unpack "$package" "$work/unpacked" >/dev/null
"$mcpb" validate "$work/unpacked/manifest.json" >/dev/null
server=$work/unpacked/server/quorvel-mcp
[ -x "$server" ] || { echo "the unpacked server is not executable" >&2; exit 1; }
if readelf -S "$server" | grep -q '\.debug_info'; then
    echo "the packaged server carries debug information" >&2
    exit 1
fi
answer=$(printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"check","version":"1"}}}' |
    "$server" --app "$bundle")
case $answer in
*'"serverInfo"'*) ;;
*) echo "no initialize answer: $answer" >&2; exit 1 ;;
esac
