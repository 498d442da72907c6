#!/usr/bin/env bash
# Checks that a plug-in DLL exports exactly the four functions Korvale looks up by name, with no
# stdcall decoration (@n) and nothing else.
#   check_exports.sh OBJDUMP DLL
set -euo pipefail
objdump=$1
dll=$2
expected=$'chkCheck\nchkInit\nchkName\nchkSetting'
# The names follow the "[Ordinal/Name Pointer] Table" heading, one "[ n] name" line each.
actual=$("$objdump" -p "$dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
if [ "$actual" != "$expected" ]; then
  echo "FAILED: $dll exports"
  echo "${actual:-(nothing)}"
  echo "expected exactly: chkCheck chkInit chkName chkSetting"
  exit 1
fi
echo "$dll exports exactly: $(echo $actual)"
