#!/usr/bin/env bash
# Builds the Windows Installer package from the staged installation with wixl: every file of the folder
# becomes a component of its own (listed by wixl-heat), beside the product in the configured
# faecherwahl.wxs. wixl finds sources only by relative paths, so it runs in a folder of its own that
# links the stage and the icon.
#
#   packaging/windows/make-msi.sh VERSION WXS STAGE ICON OUTPUT.msi
set -euo pipefail
version=$1
wxs=$(realpath "$2")
stage=$(realpath "$3")
icon=$(realpath "$4")
output=$(realpath -m "$5")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$stage" "$work/stage"
ln -s "$icon" "$work/faecherwahl.ico"
cp "$wxs" "$work/faecherwahl.wxs"
cd "$work"
find stage/ -type f | LC_ALL=C sort |
  wixl-heat -p stage/ --component-group Files --directory-ref INSTALLDIR --var var.Stage --win64 >files.wxs
wixl -a x64 -D Win64=yes -D Version="$version" -D Stage=stage -D Icon=faecherwahl.ico -o "$output" \
  faecherwahl.wxs files.wxs
