#!/bin/sh
# Checks that each plug-in library given exports exactly chkName, chkInit, chkSetting and
# chkCheck by name, undecorated (as a 32-bit stdcall export would not be by default), and nothing
# else. OBJDUMP names the objdump of the libraries' architecture (default: the i686 one).
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
status=0
for dll in "$@"; do
  names=$("$objdump" -p "$dll" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\]/ && !/Table/ {print $NF}' |
    sort | tr '\n' ' ')
  if [ "$names" = "chkCheck chkInit chkName chkSetting " ]; then
    echo "$dll: exports chkName, chkInit, chkSetting, chkCheck"
  else
    echo "$dll: wrong exports: $names" >&2
    status=1
  fi
done
exit $status
