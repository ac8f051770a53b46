#!/usr/bin/env bash
# The installation, end to end: usage: install_test.sh BUILD_DIR CHECK
# where CHECK is one of
#   prefix   cmake --install into a temporary prefix puts exactly the
#            programs, the launcher and the two manual pages there; the
#            pages render without a warning and name every subcommand and
#            option that the installed hexpaths --help lists; the prefix,
#            moved elsewhere, still answers and checks cases.
#   judge    hexpaths judge from a moved prefix finds its launcher and
#            judges a right solution AC.
#   package  cpack -G DEB builds a package with its dependencies declared
#            that holds the same files, and the programs unpacked from it
#            run.
# Exits 0 when the check holds; otherwise says what failed and exits 1.
set -euo pipefail
build="$(cd "$1" && pwd)"
check="$2"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # judged programs may run as another user

fail() {
  echo "install test ($check): $*" >&2
  exit 1
}

expected_files="bin/hexgen
bin/hexpaths
libexec/hexpaths/hexpaths-launch
share/man/man1/hexgen.1
share/man/man1/hexpaths.1"

# Installs into $work/installed and moves it to $work/moved, away from
# both the build tree and the place it was installed to.
install_and_move() {
  cmake --install "$build" --prefix "$work/installed" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"
  mv "$work/installed" "$work/moved"
}

# Runs a program of the prefix $1 with a bare environment, so that nothing
# but its own place can lead it to the files it needs.
run_bare() {
  local prefix="$1"
  shift
  env -i PATH=/usr/bin:/bin HOME="$work" "$prefix/bin/$@"
}

# hexgen writes a data set that hexpaths check accepts, and solve answers.
programs_run_from() {
  local prefix="$1"
  mkdir -p "$work/data"
  (cd "$work/data" && run_bare "$prefix" hexgen) || fail "hexgen from $prefix failed"
  run_bare "$prefix" hexpaths check "$work/data" >"$work/check.out" || fail "check from $prefix: $(cat "$work/check.out")"
  grep -qx "20 passed, 0 failed" "$work/check.out" || fail "check from $prefix said: $(cat "$work/check.out")"
  local answer
  answer="$(printf '5 5\n1 1 5 5\n' | run_bare "$prefix" hexpaths solve)" || fail "solve from $prefix failed"
  [ "$answer" = 580 ] || fail "solve from $prefix answered '$answer', expected 580"
}

# Renders a page as man -l shows it; any warning of groff or man fails.
render() {
  local page="$1"
  LC_ALL=C MANWIDTH=100 man --warnings -l "$page" >"$work/page.txt" 2>"$work/page.err" || fail "man -l $page failed: $(cat "$work/page.err")"
  [ ! -s "$work/page.err" ] || fail "man -l $page warned: $(cat "$work/page.err")"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" "$work/page.txt" || fail "$page has no $section section"
  done
}

case "$check" in
  prefix)
    install_and_move
    actual_files="$(cd "$work/moved" && find . -type f -o -type l | sed 's|^\./||' | sort)"
    [ "$actual_files" = "$expected_files" ] || fail "installed files differ: $actual_files"
    for program in bin/hexgen bin/hexpaths libexec/hexpaths/hexpaths-launch; do
      [ -x "$work/moved/$program" ] || fail "$program is not executable"
    done
    render "$work/moved/share/man/man1/hexgen.1"
    grep -q "hexgen - write the twenty test cases" "$work/page.txt" || fail "hexgen.1 has no name line"
    render "$work/moved/share/man/man1/hexpaths.1"
    # Every subcommand and every long option of the installed program's own
    # help appears in the page.
    subcommands="$(run_bare "$work/moved" hexpaths --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z-]*\) .*/\1/p')"
    [ -n "$subcommands" ] || fail "hexpaths --help lists no subcommand"
    for subcommand in $subcommands; do
      grep -q "^   $subcommand " "$work/page.txt" || fail "hexpaths.1 has no section for $subcommand"
      for option in $(run_bare "$work/moved" hexpaths "$subcommand" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
        grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|\$)" "$work/page.txt" || fail "hexpaths.1 does not name $subcommand $option"
      done
    done
    programs_run_from "$work/moved"
    ;;
  judge)
    install_and_move
    mkdir -p "$work/data" "$work/solutions"
    (cd "$work/data" && run_bare "$work/moved" hexgen) || fail "hexgen failed"
    cp "$source_dir/package/submissions/accepted/reference.cpp" "$work/solutions/"
    run_bare "$work/moved" hexpaths judge --data "$work/data" "$work/solutions/reference.cpp" >"$work/judge.out" 2>&1 ||
      fail "judge from a moved prefix: $(cat "$work/judge.out")"
    grep -q "reference.cpp: AC" "$work/judge.out" || fail "judge from a moved prefix said: $(cat "$work/judge.out")"
    ;;
  package)
    (cd "$build" && cpack -G DEB -B "$work/deb") >"$work/cpack.log" 2>&1 || fail "cpack failed: $(cat "$work/cpack.log")"
    shopt -s nullglob
    debs=("$work"/deb/hexpaths_*.deb)
    [ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages: $(ls "$work/deb")"
    deb="${debs[0]}"
    actual_files="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./usr/||' | sort)"
    [ "$actual_files" = "$expected_files" ] || fail "the package holds other files: $actual_files"
    depends="$(dpkg-deb -f "$deb" Depends)"
    for library in libc6 libstdc++6 libzip libssl3; do
      [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
    done
    # {fmt} is compiled in as headers; a shared libfmt would be a new
    # dependency (and would bring the shared C++ runtime into hexgen).
    [[ "$depends" != *libfmt* ]] || fail "Depends names libfmt: $depends"
    dpkg-deb -x "$deb" "$work/unpacked"
    programs_run_from "$work/unpacked/usr"
    ;;
  *)
    fail "unknown check"
    ;;
esac
