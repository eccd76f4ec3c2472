#!/usr/bin/env bash
# Checks the project's own code (logic platform window app tests bench):
# the layout against .clang-format, clang-tidy with .clang-tidy, and
# cppcheck. Prints every finding and exits non-zero if there is any.
# clang-tidy reads a compilation database from build/tidy, configured here
# with Qt's moc output generated, so that the tests' "*.moc" includes exist.
# The Windows program's own sources, which the Linux build does not
# compile, are checked from the cross build's database in build/tidy-windows
# against mingw-w64's headers, and by cppcheck for a 64-bit Windows.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

jobs=$(nproc)
build=build/tidy
dirs=(logic platform window app tests bench)
failed=()

# The configurations are written for version 14; its names first.
tool() { command -v "$1-14" || command -v "$1"; }
clang_format=$(tool clang-format)
clang_tidy=$(tool clang-tidy)

echo "== clang-format"
if ! find "${dirs[@]}" \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z \
        | xargs -0 "$clang_format" --dry-run -Werror; then
    failed+=(clang-format)
fi

echo "== clang-tidy"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZAPPOMAT_WERROR=OFF \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_GLOBAL_AUTOGEN_TARGET=ON >/dev/null
cmake --build "$build" --target autogen -j"$jobs" >/dev/null

# The own translation units, and for cppcheck the same database without
# the moc output: cppcheck does not read Qt's headers, so the generated
# files' check for <QObject> would stop it.
python3 - "$build" "${dirs[@]}" <<'EOF'
import json, os, re, sys
build, dirs = sys.argv[1], set(sys.argv[2:])
source = os.getcwd()
own = [e for e in json.load(open(os.path.join(build, 'compile_commands.json')))
       if os.path.relpath(e['file'], source).split(os.sep)[0] in dirs]
with open(os.path.join(build, 'own-files.txt'), 'w') as f:
    f.writelines(e['file'] + '\n' for e in own)
for e in own:
    e['command'] = re.sub(r' -I\S*_autogen/include', '', e['command'])
json.dump(own, open(os.path.join(build, 'cppcheck-project.json'), 'w'), indent=1)
EOF

# One file a run; its findings are printed together, after it ends.
if ! xargs -a "$build/own-files.txt" -P "$jobs" -n 1 sh -c '
        out=$("$0" -p "$1" --quiet --warnings-as-errors="*" "$2" 2>&1) && exit 0
        printf "%s\n" "$out" | grep -v "^[0-9]* warnings\? generated\.$"
        exit 1' "$clang_tidy" "$build"; then
    failed+=(clang-tidy)
fi

echo "== cppcheck"
# useStlAlgorithm: a plain loop stays where it reads as well as an algorithm.
if ! cppcheck --project="$build/cppcheck-project.json" --std=c++20 --library=qt \
        --enable=warning,performance,portability,style --inline-suppr \
        --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
        --error-exitcode=1 --quiet -j"$jobs" \
        --template='{file}:{line}:{column}: {severity}: {message} [{id}]'; then
    failed+=(cppcheck)
fi

echo "== Windows sources"
windows=build/tidy-windows
cmake -S . -B "$windows" --toolchain cmake/mingw-w64-x86_64.cmake --no-warn-unused-cli \
      -DCMAKE_BUILD_TYPE=Debug \
      -DZAPPOMAT_WERROR=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
      -DCMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES=OFF >/dev/null
# clang as the cross compiler: its target, and the C++ library of the
# mingw-w64 compiler the build uses, which clang does not find on its own.
gcc_include=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")/include
windows_sources=$(find platform/win32 window/win32 app/win32 bench/win32 tests/wine -name '*.cpp' | sort)
if ! printf '%s\n' $windows_sources | xargs -P "$jobs" -n 1 sh -c '
        out=$("$0" -p "$1" --quiet --warnings-as-errors="*" \
              --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++ \
              --extra-arg=-isystem"$2/c++" --extra-arg=-isystem"$2/c++/x86_64-w64-mingw32" \
              "$3" 2>&1) && exit 0
        printf "%s\n" "$out" | grep -v "^[0-9]* warnings\? generated\.$"
        exit 1' "$clang_tidy" "$windows" "$gcc_include"; then
    failed+=(clang-tidy-windows)
fi
if ! cppcheck --project="$windows/compile_commands.json" --std=c++20 --platform=win64 \
        --library=windows --enable=warning,performance,portability,style --inline-suppr \
        --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
        --file-filter='*/win32/*' --error-exitcode=1 --quiet -j"$jobs" \
        --template='{file}:{line}:{column}: {severity}: {message} [{id}]'; then
    failed+=(cppcheck-windows)
fi

if [ ${#failed[@]} -gt 0 ]; then
    echo "check-style: findings from ${failed[*]}" >&2
    exit 1
fi
echo "check-style: clean"
