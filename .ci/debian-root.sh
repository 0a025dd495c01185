# Sourced by .ci/run (bash): a fresh minimal Debian 12 made on this machine, and commands run in
# it as a newcomer's shell would run them. Nothing of this machine's installed packages reaches
# a root: it has Debian's minimal base and what its own apt installs.
#
#   make_debian_root DIR          debootstrap --variant=minbase bookworm into DIR, from the
#                                 mirror this machine's apt sources name, with the same suites
#   run_in_root DIR SRC CMD...    runs CMD (as bash -c) as root in DIR, in /root/palmcrest, which
#                                 is SRC bound in; /proc, /sys and /dev are mounted in a mount
#                                 and pid namespace of the command's own, so that every mount
#                                 and every process left behind ends with the command
#   remove_debian_root DIR        removes DIR (never crossing into another file system)

ci_fail() {
  echo "ci: FAILED: $*" >&2
  exit 1
}

# Prints "URI SUITE" for each Debian 12 suite with the main component in this machine's apt
# sources, one-line (sources.list) and deb822 (.sources) forms alike.
debian_suites_of_host() {
  local files=() file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    if [[ -f $file ]]; then files+=("$file"); fi
  done
  ((${#files[@]})) || return 0
  awk '
    function flush() {
      if (types ~ /(^|[ \t])deb([ \t]|$)/ && comps ~ /(^|[ \t])main([ \t]|$)/) {
        n = split(uris, u, /[ \t]+/); m = split(suites, s, /[ \t]+/)
        for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
          if (u[i] != "" && s[j] ~ /^bookworm(-updates|-security)?$/) print u[i], s[j]
      }
      types = uris = suites = comps = ""
    }
    FNR == 1 { flush() }
    FILENAME ~ /\.sources$/ {
      if ($0 ~ /^[ \t]*$/) { flush(); next }
      if ($0 ~ /^[ \t]*#/) next
      key = tolower($1); sub(/:$/, "", key); val = $0; sub(/^[^:]*:[ \t]*/, "", val)
      if (key == "types") types = val
      else if (key == "uris") uris = val
      else if (key == "suites") suites = val
      else if (key == "components") comps = val
      next
    }
    /^[ \t]*deb[ \t]/ {
      line = $0; sub(/#.*/, "", line); gsub(/\[[^]]*\]/, "", line)
      k = split(line, f, /[ \t]+/); start = (f[1] == "" ? 2 : 1)
      types = "deb"; uris = f[start + 1]; suites = f[start + 2]; comps = ""
      for (i = start + 3; i <= k; i++) comps = comps " " f[i]
      flush()
    }
    END { flush() }
  ' "${files[@]}" | sort -u
}

make_debian_root() {
  local dir="$1" mirror
  local suites
  suites="$(debian_suites_of_host)"
  mirror="$(awk '$2 == "bookworm" { print $1; exit }' <<<"$suites")"
  [[ -n $mirror ]] || ci_fail "this machine's apt sources name no Debian 12 (bookworm) mirror with" \
    "its main component, so no fresh Debian 12 can be made here"
  if ! command -v debootstrap >/dev/null; then
    echo "ci: debootstrap is missing; installing it from this machine's apt sources"
    { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      debootstrap; } >/dev/null ||
      ci_fail "debootstrap could not be installed, so no fresh Debian 12 can be made here"
  fi
  mkdir -p "$dir"
  echo "ci: debootstrap --variant=minbase bookworm $dir $mirror"
  debootstrap --variant=minbase bookworm "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 || {
    tail -n 20 "$dir.debootstrap.log" >&2
    ci_fail "debootstrap could not make a Debian 12 root from $mirror"
  }
  rm -f "$dir.debootstrap.log"
  # The suites a Debian 12 installation follows (the release, its updates and its security
  # fixes), from the mirrors this machine follows them from.
  awk '{ print "deb " $1 " " $2 " main" }' <<<"$suites" >"$dir/etc/apt/sources.list"
  # A new machine's apt starts with no lists; debootstrap's own are of its base alone.
  rm -rf "$dir/var/lib/apt/lists/"* "$dir/var/cache/apt/archives/"*.deb
}

run_in_root() {
  local dir="$1" src="$2"
  shift 2
  mkdir -p "$dir/root/palmcrest"
  # The environment of a root login on a new machine, and CI's own flags; nothing else of
  # this machine's environment.
  local environment=(HOME=/root USER=root LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "TERM=${TERM:-dumb}")
  local name
  for name in CI FUZZ_SECONDS $(compgen -v PALMCREST_ || true); do
    if [[ -n ${!name+set} ]]; then environment+=("$name=${!name}"); fi
  done
  unshare --mount --pid --fork --propagation private /bin/bash -c '
    set -e
    dir="$1" src="$2"; shift 2
    # The root a mount point of its own, as a machine'"'"'s root is: a command that makes its
    # own mount namespace private (unshare does by default) works on it.
    mount --bind "$dir" "$dir"
    mount -t proc proc "$dir/proc"
    mount --rbind /sys "$dir/sys"
    mount --rbind /dev "$dir/dev"
    mount --bind "$src" "$dir/root/palmcrest"
    exec chroot "$dir" /usr/bin/env -i "$@"
  ' run_in_root "$dir" "$src" "${environment[@]}" /bin/bash -c 'cd /root/palmcrest && eval "$1"' \
    run_in_root "$*"
}

remove_debian_root() {
  local dir="$1"
  [[ -n $dir && -d $dir ]] || return 0
  # Whatever a namespace had mounted there ended with it; a mount still seen here (another run's)
  # is left alone rather than removed through.
  if findmnt -rn -o TARGET | grep -q "^$dir/"; then
    echo "ci: $dir still has file systems mounted in it; left in place" >&2
    return 0
  fi
  rm -rf --one-file-system "$dir"
}
