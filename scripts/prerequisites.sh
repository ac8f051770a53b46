#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that are needed and not
# installed yet; does nothing when all are present. Without options: what
# the build needs. --tests: also what the tests need (the install test's
# man page rendering and Debian package build, and a JDK for the judge's
# Java solutions). --bench: also what the benchmark scripts in bench/ need.
# The options combine.
set -euo pipefail

packages=(cmake g++ gcc make libgtest-dev libbenchmark-dev libcli11-dev libfmt-dev nlohmann-json3-dev libzip-dev libssl-dev libseccomp-dev pkg-config python3)
for choice in "$@"; do
  case "$choice" in
    --tests) packages+=(clang clang-format libclang-rt-14-dev libxml2-utils procps python3-yaml man-db groff-base dpkg-dev default-jdk-headless) ;;
    --bench) packages+=(hyperfine valgrind) ;;
    *)
      echo "usage: $0 [--tests] [--bench]" >&2
      exit 2
      ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
