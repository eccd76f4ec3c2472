#!/usr/bin/env bash
# Checks that a Windows program runs from a USB stick as it is: an x86-64
# GUI program of at most 1 MB that imports only DLLs that every Windows
# has, so nothing of the compiler's runtime.
# Usage: checkexe.sh PROGRAM.exe
set -euo pipefail

exe=$1
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$exe" ] || fail "no $exe (built by: cmake --workflow --preset windows)"

size=$(stat -c %s "$exe")
[ "$size" -le 1000000 ] || fail "$exe is $size bytes, more than 1 MB"
echo "ok: $size bytes"

headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -q 'file format pei-x86-64' <<<"$headers" || fail "not an x86-64 Windows program"
grep -Eq '^Subsystem[[:space:]]+0*2[[:space:]]' <<<"$headers" || fail "not a GUI program"
echo "ok: x86-64, GUI subsystem"

# Windows' own DLLs, of every version from 7 on: the universal C runtime's
# API sets came with Windows 10 and as an update before.
own='^(kernel32|user32|gdi32|winmm|dwmapi|advapi32|shell32|shcore|ole32|oleaut32|comctl32|uxtheme|ntdll|msvcrt|ucrtbase|version|imm32|api-ms-win-[a-z0-9-]+)\.dll$'
mapfile -t dlls < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
[ ${#dlls[@]} -gt 0 ] || fail "no imports found"
foreign=()
for dll in "${dlls[@]}"; do
    [[ $dll =~ $own ]] || foreign+=("$dll")
done
[ ${#foreign[@]} -eq 0 ] || fail "imports DLLs that Windows does not have: ${foreign[*]}"
echo "ok: imports only ${dlls[*]}"
