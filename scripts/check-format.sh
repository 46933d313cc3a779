#!/usr/bin/env bash
# Holds every C and C++ file of the tree to .clang-format (Debian's clang-format 14):
# prints what would change and fails when anything would. Format with
#     clang-format -i $(git ls-files '*.c' '*.cpp' '*.h')
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=${CLANG_FORMAT:-clang-format}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z '*.c' '*.cpp' '*.h')
else
    mapfile -d '' files < <(find cmd fdimport libshared library service tests \
        -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0)
fi
if ! "$format" --dry-run --Werror "${files[@]}"; then
    echo "check-format: files differ from .clang-format; run: clang-format -i \$(git ls-files '*.c' '*.cpp' '*.h')" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
