#!/usr/bin/env bash
# Checks a built Windows file with objdump.
#   check_pe.sh exports OBJDUMP FILE.dll DEF   the DLL exports exactly the .def's names, undecorated
#   check_pe.sh imports OBJDUMP FILE           only system DLLs (and QV590Device.dll) are imported
#   check_pe.sh lean OBJDUMP FILE              a shipped release file: stripped, and without the parts of the
#                                              C++ runtime that lean_runtime/ keeps out (demangling terminate
#                                              handler, string-carrying exceptions and std::random_device)
#   check_pe.sh threadless OBJDUMP FILE        a window program: the POSIX thread library left out, so it
#                                              imports nothing that starts or suspends a thread (work
#                                              items on the system's thread pool are allowed: Ringbook
#                                              loads its phonebook in one)
#   check_pe.sh loaded-later OBJDUMP FILE DLL...  none of these DLLs is imported: the program loads them itself
#                                              when its settings need them
#   check_pe.sh whole-program OBJDUMP FILE     a PE32 window program linked with link-time optimisation: its
#                                              unwind table holds at most 70 common entries (CIEs). Each object
#                                              file linked brings its own: the runtime's about 50, the program's
#                                              own code one or two when it is compiled as one whole, and one or
#                                              two per source file without that (Ringbook 303, QV590Demo 95)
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
elif [ "$mode" = whole-program ]; then
  # The section is .eh_fram in a stripped file (its name cut to 8 characters). Records: a 4-byte length (0: none),
  # then a 4-byte id that is 0 for a common entry and the distance back to one for a frame's entry.
  cies=$("$objdump" -s -j .eh_fram -j .eh_frame "$file" 2>/dev/null | awk '
    function hex(s,  i, v) { v = 0; for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1; return v }
    function word(at) { return hex(b[at + 3] b[at + 2] b[at + 1] b[at]) }
    /^ [0-9a-f]+ / { words = substr($0, length($1) + 3, 35); gsub(/ /, "", words)
                     for (j = 1; j < length(words); j += 2) b[n++] = substr(words, j, 2) }
    END { for (at = 0; at + 8 <= n; at += 4 + len) { len = word(at); if (len > 0 && word(at + 4) == 0) cies++ }
          print cies + 0 }')
  [ "$cies" -gt 0 ] || { echo "no unwind table found"; exit 1; }
  [ "$cies" -le 70 ] || { echo "$cies common entries in the unwind table: not linked as one whole program"; exit 1; }
  echo "$cies common entries in the unwind table: linked as one whole program"
elif [ "$mode" = loaded-later ]; then
  dlls=$(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  for dll in "${@:4}"; do
    if echo "$dlls" | grep -qx "$dll"; then echo "imports $dll"; exit 1; fi
  done
  echo "none of these imported: ${*:4}"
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
