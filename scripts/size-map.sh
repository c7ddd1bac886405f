#!/usr/bin/env bash
# Where a shipped PE32 release file's bytes go. Builds the win32 release, links FILE (Ringbook by default;
# QV590Demo, QV590Device or qv590box) again with a link map and its symbols into build/size/, and prints its
# sections, the bytes each input file brings (code, data, unwind table; the program's own code is one object
# where it is linked as one whole program) and its largest functions. The shipped file is left as it is.
# Usage: scripts/size-map.sh [FILE] [COUNT]
source "$(dirname "$0")/preamble.sh"
name=${1:-Ringbook} count=${2:-25}
case $name in
  QV590Device) file=bin/$name.dll ;;
  Ringbook | QV590Demo | qv590box) file=bin/$name.exe ;;
  *) echo "no shipped file named $name" >&2; exit 2 ;;
esac
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs" --target "$name" >/dev/null
out=$root/build/size
mkdir -p "$out"
unstripped=$out/$(basename "$file") map=$out/$name.map
# The release link line, without -s and the import library, into build/size/.
link=$(ninja -C build/win32 -t commands "$file" | tail -1 |
  sed -e 's/ -s / /' -e "s# -o $file # -o $unstripped -Wl,-Map=$map #" -e 's# -Wl,--out-implib,[^ ]*##')
(cd build/win32 && eval "$link")

echo "== $name: sections (bytes)"
i686-w64-mingw32-objdump -h "$unstripped" | python3 -c '
import re, sys
for line in sys.stdin:
    section = re.match(r"^ +[0-9]+ (\.\S+) +([0-9a-f]+) ", line)
    if section and not section.group(1).startswith(".debug"):
        print("%-10s %8d" % (section.group(1), int(section.group(2), 16)))
'
echo "== $name: bytes by input file, largest first (total, code, read-only data, unwind table)"
python3 - "$map" "$count" <<'EOF'
import collections, re, sys
lines = open(sys.argv[1]).read().split("\n")
start = next(i for i, line in enumerate(lines) if line.startswith("Linker script and memory map"))
parts = collections.defaultdict(collections.Counter)
section = pending = None
for line in lines[start:]:
    if re.match(r"^\.\S+\s+0x", line):
        section = line.split()[0]
        continue
    one = re.match(r"^ (\S+)\s*$", line)
    if one:
        pending = one.group(1)
        continue
    entry = re.match(r"^ (\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", line)
    if entry and (entry.group(1) or pending) and not section.startswith(".debug"):
        source = re.sub(r"^/usr/\S*/", "", entry.group(3).strip())
        source = re.sub(r"^/tmp/\S*ltrans\S*", "(the program's own code, linked as one whole)", source)
        source = "(base relocations)" if source == "dll stuff" else source
        parts[source][section] += int(entry.group(2), 16)
    pending = None
for source, sizes in sorted(parts.items(), key=lambda item: -sum(item[1].values()))[: int(sys.argv[2])]:
    print("%8d %8d %8d %8d  %s" % (sum(sizes.values()), sizes[".text"], sizes[".rdata"], sizes[".eh_frame"], source))
EOF
echo "== $name: largest functions (bytes to the next symbol)"
i686-w64-mingw32-nm -n -C "$unstripped" | python3 -c '
import re, sys
starts = {}
for line in sys.stdin:
    symbol = re.match(r"^([0-9a-f]{8,16}) [tT] (.*)$", line.rstrip("\n"))
    if symbol: starts.setdefault(int(symbol.group(1), 16), symbol.group(2))
addresses = sorted(starts)
sizes = sorted(((after - at, starts[at]) for at, after in zip(addresses, addresses[1:])), reverse=True)
for size, function in sizes[: int(sys.argv[1])]: print("%8d  %s" % (size, function[:160]))
' "$count"
