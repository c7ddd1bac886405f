#!/usr/bin/env bash
# Checks a built Windows file with objdump.
#   check_pe.sh exports OBJDUMP FILE.dll DEF   the DLL exports exactly the .def's names, undecorated
#   check_pe.sh imports OBJDUMP FILE           only system DLLs (and QV590Device.dll) are imported
#   check_pe.sh lean OBJDUMP FILE              a shipped release file: stripped, and without the parts of the
#                                              C++ runtime that runtime/ keeps out (demangling terminate
#                                              handler, string-carrying exceptions and std::random_device)
#   check_pe.sh threadless OBJDUMP FILE        a window program: the POSIX thread library left out, so it
#                                              imports nothing that starts or suspends a thread (work
#                                              items on the system's thread pool are allowed: Ringbook
#                                              loads its phonebook in one)
set -euo pipefail
mode=$1 objdump=$2 file=$3
dump=$("$objdump" -p "$file")
case $("$objdump" -f "$file" | sed -n 's/.*file format //p') in
  pei-i386) echo "$file: PE32 (32-bit Windows)" ;;
  pei-x86-64) echo "$file: PE32+ (64-bit Windows)" ;;
  *) echo "$file: not a Windows image"; exit 1 ;;
esac
if [ "$mode" = lean ]; then
  "$objdump" -t "$file" | grep -qx "no symbols" || { echo "symbol table present: not stripped"; exit 1; }
  echo "stripped"
  for text in "terminate called after throwing" "(anonymous namespace)" "random_device"; do
    if LC_ALL=C grep -aqF "$text" "$file"; then echo "runtime part present: \"$text\""; exit 1; fi
  done
  echo "no demangler, no verbose terminate handler, no std::random_device"
elif [ "$mode" = threadless ]; then
  found=$(echo "$dump" | grep -owE '_beginthreadex|CreateThread|SuspendThread|SetThreadContext' | sort -u || true)
  [ -z "$found" ] || { echo "imports thread functions (the POSIX thread library is linked):" $found; exit 1; }
  echo "no thread functions imported"
elif [ "$mode" = exports ]; then
  want=$(sed -n 's/^[[:space:]]*\(QV590_[A-Za-z]*\)\(@[0-9]*\)\{0,1\}[[:space:]]*$/\1/p' "$4" | sort)
  got=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*\(.*\)$/\1/p' | sort)
  echo "exports:"; echo "$got" | sed 's/^/  /'
  [ "$(echo "$want" | grep -c .)" -eq 17 ] || { echo "the .def does not list 17 operations"; exit 1; }
  [ "$got" = "$want" ] || { echo "exports differ from the .def:"; diff <(echo "$want") <(echo "$got") || true; exit 1; }
  echo "17 undecorated exports"
else
  dlls=$(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  echo "imports:"; echo "$dlls" | sed 's/^/  /'
  allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|crypt32|ws2_32|msvcrt|ole32|oleaut32|shlwapi|psapi|uxtheme|qv590device|api-ms-win-[a-z0-9-]+)\.dll$'
  bad=$(echo "$dlls" | grep -Ev "$allowed" || true)
  [ -z "$bad" ] || { echo "unexpected runtime DLLs: $bad"; exit 1; }
fi
