#!/usr/bin/env bash
# scripts/setup.sh against a package manager whose lock another run holds: it waits and then
# installs, and an error that is not about a lock still ends it at once with the error shown.
# apt-get, dpkg-query and sudo are stand-ins here; nothing is installed.
#   setupWaitsForTheLock.sh <source folder>
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/cache/asmjit-src"
touch "$work/cache/asmjit-src/CMakeLists.txt"
echo "test" > "$work/cache/asmjit-src/.orvek-version"

# Every package is missing; sudo runs the command as it is.
cat > "$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
exit 1
STUB
cat > "$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
# The first "update" finds the lists locked (the mode "other" fails with another error instead);
# every call is logged.
cat > "$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >> "$STUB_LOG"
if [ "$1" = update ]; then
  if [ "$STUB_MODE" = other ]; then
    echo "E: The repository 'http://example.invalid bookworm Release' does not have a Release file." >&2
    exit 100
  fi
  if [ ! -f "$STUB_LOG.locked" ]; then
    touch "$STUB_LOG.locked"
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    exit 100
  fi
fi
exit 0
STUB
chmod +x "$work/bin/"*

run() {
  STUB_MODE="$1" STUB_LOG="$work/$1.log" PATH="$work/bin:$PATH" ORVEK_CACHE_DIR="$work/cache" \
    bash "$root/scripts/setup.sh" >"$work/$1.out" 2>&1
}

fail() {
  echo "FAIL: $*"
  echo "--- setup's output"; cat "$work/$2.out"
  echo "--- apt-get calls"; cat "$work/$2.log" 2>/dev/null || true
  exit 1
}

run locked || fail "setup gave up while another run held the lock" locked
[ "$(grep -c '^update' "$work/locked.log")" = 2 ] || fail "expected the update to be tried twice" locked
grep -q '^install .*DPkg::Lock::Timeout=' "$work/locked.log" || fail "the install does not wait for the dpkg lock" locked
grep -q 'waiting' "$work/locked.out" || fail "setup did not say that it waits" locked

if run other; then
  fail "setup went on after an update that failed" other
fi
[ "$(grep -c '^update' "$work/other.log")" = 1 ] || fail "an error that is not about a lock was retried" other
grep -q 'does not have a Release file' "$work/other.out" || fail "the error was not shown" other
echo "setup waits for the lock and stops on other errors"
