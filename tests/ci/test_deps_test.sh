#!/bin/sh
# .ci/test-deps against a stand-in package manager: it waits while another
# apt-get holds the lock, installs what it can when a package is not to be
# had, and fails only for a required package. The stand-ins (dpkg-query, id,
# apt-get, sleep) lie first on PATH; apt-get logs each call and answers from
# the case's settings.
set -eu
script="$(cd "$(dirname "$0")/../.." && pwd)/.ci/test-deps"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/id" <<'STUB'
#!/bin/sh
echo 0
STUB
cat >"$work/bin/sleep" <<'STUB'
#!/bin/sh
exit 0
STUB
# Fails with a lock message while $LOCKED_CALLS calls remain; an install line
# naming a package of $UNAVAILABLE fails as apt-get does for an unknown name.
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$CALLS"
left=$(cat "$LOCKS_LEFT")
if [ "$left" -gt 0 ]; then
  echo $((left - 1)) >"$LOCKS_LEFT"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 42 (apt-get)" >&2
  exit 100
fi
for word in "$@"; do
  case " $UNAVAILABLE " in *" $word "*) echo "E: Unable to locate package $word" >&2; exit 100 ;; esac
done
STUB
chmod +x "$work/bin/"*

failures=0
# name | packages | unavailable | lock held for calls | expected status | install lines expected
check() {
  name=$1 packages=$2 unavailable=$3 locks=$4 want_status=$5 want_installs=$6
  : >"$work/calls"
  echo "$locks" >"$work/locks"
  status=0
  CALLS="$work/calls" LOCKS_LEFT="$work/locks" UNAVAILABLE="$unavailable" PATH="$work/bin:$PATH" \
    sh "$script" $packages >"$work/out" 2>&1 || status=$?
  installs=$(grep "^-o DPkg::Lock::Timeout=300 -y -qq install" "$work/calls" | sed 's/^.* install //' | tr '\n' '|')
  if [ "$status" != "$want_status" ] || [ "$installs" != "$want_installs" ]; then
    echo "FAIL $name: status $status (want $want_status), installs '$installs' (want '$want_installs')"
    cat "$work/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
check "everything at hand" "cmake tidy" "" 0 0 "cmake tidy|"
check "lock held, then released" "cmake tidy" "" 3 0 "cmake tidy|"
check "an optional package missing" "cmake tidy gmsh" "tidy" 0 0 "cmake tidy gmsh|cmake|tidy|gmsh|"
check "a required package missing" "libgtest-dev tidy" "libgtest-dev" 0 1 "libgtest-dev tidy|libgtest-dev|tidy|"
[ "$failures" = 0 ]
