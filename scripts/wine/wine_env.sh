#!/usr/bin/env bash
# Sourced by the Wine test scripts: a Wine prefix and HOME of the caller's
# own, the virtual desktop so that DirectDraw offers the usual mode list, and
# a null ALSA default so that DirectSound reports devices.
#
#   source scripts/wine/wine_env.sh
#   wine_can_run [ARCH] || { echo "skipped: $WINE_SKIP_REASON"; exit 0; }
#   wine_prefix_create DIR        # DIR/prefix, DIR/home
#   wine_run DIR PROGRAM.exe ARGS # exit code of the program is kept
#
# Both architectures run through wine64: it hands a 32-bit program to the
# 32-bit loader in the same prefix (WoW64), so one prefix serves both.
#
# A new prefix costs half a minute or more and most of a gigabyte. When
# D3DU_WINE_TEMPLATE names a folder (scripts/run_tests.sh sets one per run),
# the first wine_prefix_create makes a template prefix there and every call
# gets a copy of it.

WINE64=${WINE64:-/usr/lib/wine/wine64}
WINE32=${WINE32:-${WINE64%/*}/wine}
WINE_DESKTOP_SIZE=${WINE_DESKTOP_SIZE:-1024x768}
# The X screen of each run: a plain X screen offers this one mode.
WINE_SCREEN=${WINE_SCREEN:-1280x1024x24}

# True when this machine can run Windows programs of architecture ARCH
# (x86_64, the default, or i686) under Wine with a virtual X display;
# otherwise sets WINE_SKIP_REASON.
wine_can_run() {
  local arch=${1:-x86_64}
  WINE_SKIP_REASON=
  if [ ! -x "$WINE64" ]; then
    WINE_SKIP_REASON="Wine is not installed ($WINE64 missing; Debian packages wine, wine64)"
  elif ! command -v xvfb-run >/dev/null 2>&1; then
    WINE_SKIP_REASON="xvfb-run is not installed (Debian package xvfb)"
  elif [ "$arch" = i686 ]; then
    if ! kernel_runs_i386; then
      WINE_SKIP_REASON="this Linux kernel does not run 32-bit programs, so neither can the 32-bit Wine"
    elif ! "$WINE32" --version >/dev/null 2>&1; then
      WINE_SKIP_REASON="the 32-bit Wine is not installed ($WINE32 does not run; Debian package wine32:i386)"
    fi
  elif [ "$arch" != x86_64 ]; then
    WINE_SKIP_REASON="no Wine for architecture $arch"
  fi
  [ -z "$WINE_SKIP_REASON" ]
}

# True when the kernel runs 32-bit x86 programs. Some kernels are built or
# started without them (a guest of some hypervisors, ia32_emulation=0); the
# shell then says "cannot execute", which looks like a missing file. The
# probe is the smallest such program, which only exits 0; it needs no 32-bit
# library, so it tells the kernel apart from the packages.
kernel_runs_i386() {
  local probe status
  probe=$(mktemp "${TMPDIR:-/tmp}/i386-probe.XXXXXX") || return 1
  # ELF header, one loadable segment at 0x08048000, then
  # mov eax, 1 (exit); xor ebx, ebx; int 0x80.
  printf '%b' '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
    '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' \
    '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00' \
    '\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08' \
    '\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00' \
    '\x00\x10\x00\x00\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$probe" &&
    chmod 700 "$probe" && "$probe" 2>/dev/null
  status=$?
  rm -f "$probe"
  return "$status"
}

# The architecture of Windows program $1, x86_64 or i686, from the machine
# field of its PE header; fails for anything else.
wine_program_arch() {
  local pe machine
  pe=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') && [ -n "$pe" ] || return 1
  [ "$(od -An -c -j"$pe" -N4 "$1" | tr -d ' ')" = 'PE\0\0' ] || return 1
  machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$1" | tr -d ' ')
  case $machine in
    8664) echo x86_64 ;;
    014c) echo i686 ;;
    *) return 1 ;;
  esac
}

# Runs a command with the environment of prefix folder $1 on a fresh virtual
# X display, with Wine's desktop up before it starts; every output of Wine
# itself is silenced, unless WINE_TRACE names debug channels to log on
# standard error (WINE_TRACE=trace+ddraw).
#
# The desktop first: the prefix's virtual desktop belongs to explorer.exe,
# which the session's first program that touches a window starts. A program
# whose first windows are made while that desktop is still being made now
# and then has its X window destroyed under it; its next X call then fails
# (BadWindow), and Xlib ends the program with status 1 (or a crash, 139)
# before it has written its output. On Windows the desktop is always there.
# GetDesktopWindow waits until it is.
wine_in() {
  local dir=$1
  shift
  wine_display "$dir" sh -c '
    WINEDEBUG=-all "$0" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 ||
      echo "wine_env: Wine'\''s desktop did not start (rundll32.exe exited $?)" >&2
    exec "$@"' "$WINE64" "$@"
}

# wine_in without the desktop: for work on the prefix itself, before the
# settings that say which desktop it has are there. No address space
# randomization, for the reason wine_session_env gives.
wine_display() {
  local dir=$1
  shift
  HOME="$dir/home" WINEPREFIX="$dir/prefix" WINEDEBUG="${WINE_TRACE:--all}" WINEDLLOVERRIDES="mscoree,mshtml=" \
    wine_xvfb_run setarch "$(uname -m)" -R "$@"
}

# Runs a command on a virtual X display of its own. xvfb-run -a takes the
# first number without an X lock file, so two runs started together (the
# test command runs both bitnesses' Wine tests at once) can take the same
# one, and the second fails before its program starts. Here a number is
# taken only under a lock of our own, which the run holds to its end; a
# killed run's lock goes with its process. xvfb-run itself is started
# through the array wine_xvfb_launcher when the caller sets one (another
# user's run: `runuser -u USER -- env ...`).
wine_xvfb_run() {
  local number fd status
  for ((number = 200; number < 1000; number++)); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    exec {fd}>>"/tmp/d3du-xvfb-$number.lock" || continue
    if flock -n "$fd"; then
      status=0
      ${wine_xvfb_launcher[@]+"${wine_xvfb_launcher[@]}"} xvfb-run -n "$number" \
        -s "-screen 0 $WINE_SCREEN" "$@" || status=$?
      exec {fd}>&-
      return "$status"
    fi
    exec {fd}>&-
  done
  echo "wine_env: no free X display number between 200 and 999" >&2
  return 1
}

# Makes a new prefix and HOME in folder $1, from the template when there is one.
wine_prefix_create() {
  local dir=$1
  if [ -n "${D3DU_WINE_TEMPLATE:-}" ]; then
    wine_prefix_from_template "$D3DU_WINE_TEMPLATE" "$dir"
  else
    wine_prefix_make "$dir"
  fi
}

wine_prefix_make() {
  local dir=$1
  mkdir -p "$dir/home"
  printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$dir/home/.asoundrc"
  # Every program of this prefix opens in one virtual desktop: the mode list
  # of the usual sizes, and the program's own exit code kept (starting it
  # through explorer /desktop would lose it).
  wine_display "$dir" sh -c "
    '$WINE64' reg add 'HKCU\\Software\\Wine\\Explorer' /v Desktop /d Default /f &&
    '$WINE64' reg add 'HKCU\\Software\\Wine\\Explorer\\Desktops' /v Default /d '$WINE_DESKTOP_SIZE' /f &&
    '${WINE64%/*}/wineserver' -w" >/dev/null 2>&1
}

# Copies the template prefix of folder $1 into folder $2, making the template
# first if no one has (callers in parallel wait for the first). The Windows
# system folders, most of a prefix's size, are hard links: Wine loads its
# own DLLs from its installation and never writes these copies, so sharing
# them costs nothing and risks nothing. Everything else, the registry and
# the Windows directory where d3dx.dat lands included, is copied.
wine_prefix_from_template() {
  local template=$1 dir=$2 windows=drive_c/windows
  mkdir -p "$template" || return 1
  (
    flock 8
    if [ ! -e "$template/ready" ]; then
      rm -rf "$template/prefix" "$template/home"
      wine_prefix_make "$template" 8>&- && [ -d "$template/prefix/$windows/system32" ] &&
        touch "$template/ready"
    fi
  ) 8>"$template/lock"
  if [ ! -e "$template/ready" ]; then
    echo "wine_env: the template prefix in $template could not be made" >&2
    return 1
  fi
  mkdir -p "$dir/prefix" && cp -a "$template/home" "$dir/" &&
    tar -C "$template/prefix" --anchored --exclude="./$windows/system32" --exclude="./$windows/syswow64" \
      -cf - . | tar -C "$dir/prefix" -xf - &&
    for system in system32 syswow64; do
      if [ -d "$template/prefix/$windows/$system" ]; then
        cp -al "$template/prefix/$windows/$system" "$dir/prefix/$windows/" || return 1
      fi
    done
}

# A Wine session of prefix folder $1 that does not end by itself. Left to
# itself, wineserver ends a session a few seconds after its last program:
# it tells Wine's own background programs to stop, refuses new programs and
# two seconds later kills every program still there. A program started in
# that window dies before its first line, with nothing said; a session that
# stays up until wine_session_end removes the window. True when a session
# runs; prints on standard error what failed otherwise.
wine_session_begin() {
  local dir=$1 status=0 log
  log=$(mktemp "${TMPDIR:-/tmp}/wine-session.XXXXXX") || return 1
  # Exit 0: started here; 2: one runs already (ours, persistent as well).
  wine_session_env "$dir" "${WINE64%/*}/wineserver" -p </dev/null >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    # Wine's background programs start with the session's first program and
    # inherit its output; this one writes to nowhere, so no caller waits on
    # them, and the prefix's start-up work is done before any test.
    wine_session_env "$dir" "$WINE64" cmd.exe /c exit </dev/null >>"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || echo "wine_env: starting Wine's session programs in $dir/prefix (wine64 cmd.exe /c exit) failed with status $status" >&2
  elif [ "$status" -eq 2 ]; then
    status=0
  else
    echo "wine_env: starting the Wine session of $dir/prefix (wineserver -p) failed with status $status" >&2
  fi
  if [ "$status" -ne 0 ] && [ -s "$log" ]; then
    echo "wine_env: Wine printed:" >&2
    sed 's/^/  /' "$log" >&2
  fi
  rm -f "$log"
  return "$status"
}

# Ends the session of prefix folder $1, if one runs, and waits until it has
# gone, so that the next program meets either no session or a new one.
wine_session_end() {
  # No server left to end is no failure, and a caller's `set -e` (in an
  # EXIT trap too) must not take it for one.
  wine_session_env "$1" "${WINE64%/*}/wineserver" -k </dev/null >/dev/null 2>&1 || true
  wine_session_env "$1" "${WINE64%/*}/wineserver" -w </dev/null >/dev/null 2>&1 || true
}

# Runs a command with the environment of prefix folder $1 and no display:
# for programs that open no window. Wine maps a few things at fixed
# addresses (its shared user data among them); with the address space laid
# out at random, now and then something of Linux's lands there first and
# the program dies on the way in ("failed to map the shared user data").
# Without randomization the layout is the same every time.
wine_session_env() {
  local dir=$1
  shift
  env -u DISPLAY HOME="$dir/home" WINEPREFIX="$dir/prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" setarch "$(uname -m)" -R "$@"
}

# The prefix's Windows directory, where d3dx.dat lands.
wine_windows_dir() {
  printf '%s\n' "$1/prefix/drive_c/windows"
}

wine_run() {
  local dir=$1
  shift
  wine_in "$dir" "$WINE64" "$@"
}
