#!/usr/bin/env bash
# Every C++ file of the repository follows .clang-format: prints what clang-format would change
# and fails where it would change anything. `clang-format -i <file>` mends a file.
set -euo pipefail
cd "$(dirname "$0")/../.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
"${CLANG_FORMAT:-clang-format}" --dry-run -Werror "${files[@]}"
echo "${#files[@]} C++ files follow .clang-format."
