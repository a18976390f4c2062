#!/usr/bin/env bash
# Checks that the C++ sources are formatted as the project's .clang-format says
# (clang-format --dry-run -Werror): names every file that differs, shows how, and fails if any does.
#   scripts/checkFormat.sh           every C++ file of the checkout (git's list, or source/, tests/,
#                                    bench/ and cmake/ outside a git checkout)
#   scripts/checkFormat.sh FILES...  only these
#   scripts/checkFormat.sh --fix     formats the files in place instead
# Other versions of clang-format format some constructs differently: it takes clang-format-14
# (Debian 12's; scripts/setup.sh --tests installs it) and, on a release without it, the release's
# clang-format.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

tool=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1; then
    tool="$candidate"
    break
  fi
done
if [ -z "$tool" ]; then
  echo "format: clang-format not found; scripts/setup.sh --tests installs it" >&2
  exit 2
fi

fix=0
if [ "${1:-}" = --fix ]; then
  fix=1
  shift
fi

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git -C "$root" ls-files -- '*.cpp' '*.h' '*.c' '*.hpp')
  else
    mapfile -t files < <(find source tests bench cmake -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.hpp' \) | sort)
  fi
fi

if [ "$fix" = 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "${ORVEK_JOBS:-$(nproc)}" "$tool" --style=file -i
  exit 0
fi

report="$(mktemp)"
trap 'rm -f "$report"' EXIT
# Each file on its own: one that differs must not hide the others.
printf '%s\0' "${files[@]}" |
  xargs -0 -n 32 -P "${ORVEK_JOBS:-$(nproc)}" "$tool" --style=file --dry-run -Werror >"$report" 2>&1 || true

mapfile -t drifting < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: error:' "$report" | cut -d: -f1 | sort -u)
if [ ${#drifting[@]} -eq 0 ]; then
  echo "format: ${#files[@]} files as .clang-format says ($("$tool" --version))"
  exit 0
fi
cat "$report"
echo "format: ${#drifting[@]} of ${#files[@]} files differ from .clang-format ($("$tool" --version)):"
printf '  %s\n' "${drifting[@]}"
echo "format: scripts/checkFormat.sh --fix formats them"
exit 1
