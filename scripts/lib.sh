# Shared by scripts/run and scripts/test: installs the Debian packages the
# project needs, or says exactly how to when it cannot.

ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
}

# The packages of scripts/NAME-packages.txt (run or test).
package_list() {
  grep -v '^#' "$(dirname "${BASH_SOURCE[0]}")/$1-packages.txt"
}

# PLANET_JOBS, or every core.
build_jobs() {
  echo "${PLANET_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

# Runs a command with its output kept in LOG, shown only when it fails.
run_logged() {
  local log=$1
  shift
  mkdir -p "$(dirname "$log")"
  if ! "$@" > "$log" 2>&1; then
    cat "$log" >&2
    echo "Failed: $* (the output above is kept in $log)" >&2
    exit 1
  fi
}
