#!/usr/bin/env bash
# The installer recipe (samples/installer/game.nsi) end to end, under Wine:
# built with makensis from the release's recipe and files (its x64/bin or
# x86/bin, and the sample game), then
#  - run silently (/S) as root into Program Files (x64) or Program Files
#    (x86) (x86): the game's files, the Start-menu shortcuts "Starfall" and
#    "Setup" whose "Start in" is the game's folder, the uninstaller and its
#    entry among the installed programs, and the folder's setup.cfg that
#    setup.exe /auto wrote (the installer's choice);
#  - as a standard player (a Unix user of the test's own, the folder
#    root's and closed to it): the game started in its shortcut's "Start in"
#    starts the installer's choice; setup.exe driven by keys saves the
#    player's own copy (VirtualStore); the game then starts that choice;
#  - the uninstaller run silently as root leaves no file of the game's
#    folder and no shortcut behind, and leaves the player's copy and the
#    shared d3dx.dat, as the guide says.
#
#   tests/wine/installer_test.sh RELEASE_DIR BUILD_DIR [GAME_DIR]
#
# BUILD_DIR (build/mingw64 or build/mingw32) gives the bitness and the test
# program setup_driver.exe; GAME_DIR the folder with game-demo.exe (default:
# the consumer build beside BUILD_DIR). Exits 0 with SKIPPED and the reason
# where the build cannot run under Wine or the test cannot make a user (it
# must run as root).
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
release=${1:?usage: installer_test.sh RELEASE_DIR BUILD_DIR [GAME_DIR]}
build=${2:?usage: installer_test.sh RELEASE_DIR BUILD_DIR [GAME_DIR]}
game_dir=${3:-$(dirname "$build")/consumer-$(basename "$build")/game_demo}
source "$repository/scripts/wine/wine_env.sh"
source "$repository/tests/wine/checks.sh"

driver=$build/tests/wine/setup_driver.exe
game=$game_dir/game-demo.exe
for program in "$driver" "$game"; do
  [ -f "$program" ] || { echo "FAIL: $program is not built" >&2; exit 1; }
done
for tool in makensis unzip jq od; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install_deps.sh installs it)" >&2; exit 1; }
done
arch=$(wine_program_arch "$driver") || { echo "FAIL: $driver is not a Windows program" >&2; exit 1; }
if ! wine_can_run "$arch"; then
  echo "SKIPPED: the installer ($arch): $WINE_SKIP_REASON"
  exit 0
fi
if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null || ! command -v runuser >/dev/null; then
  echo "SKIPPED: the installer ($arch): making a Unix user needs root, useradd and runuser"
  exit 0
fi
case $arch in
  x86_64) nsis_arch=x64 program_files="Program Files" view=64 ;;
  *) nsis_arch=x86 program_files="Program Files (x86)" view=32 ;;
esac

user=d3du-installer-$$
work=$(mktemp -d "${TMPDIR:-/tmp}/installer-test.XXXXXX")
chmod 755 "$work"
prefix=$work/prefix
# The prefix is the player's; root takes it over while it installs and
# uninstalls, as an administrator's session would.
cleanup() {
  runuser -u "$user" -- env WINEPREFIX="$prefix" "${WINE64%/*}/wineserver" -k >/dev/null 2>&1
  WINEPREFIX="$prefix" "${WINE64%/*}/wineserver" -k >/dev/null 2>&1
  userdel "$user" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# The release's recipe and files, and the game.
archive=$(ls "$release"/d3dx-setup-*-windows.zip 2>/dev/null | head -n1)
[ -f "$archive" ] || { echo "FAIL: no release archive in $release" >&2; exit 1; }
unzip -q "$archive" -d "$work/release" || { echo "FAIL: $archive does not unpack" >&2; exit 1; }
top=$(echo "$work"/release/d3dx-setup-*)
recipe=$top/samples/installer/game.nsi
[ -f "$recipe" ] || { echo "FAIL: the release holds no samples/installer/game.nsi" >&2; exit 1; }
files=$work/files
mkdir "$files"
cp "$top/$nsis_arch/bin/setup.exe" "$top/$nsis_arch/bin/d3dx.dll" "$game" "$files/"
installer=$work/starfall-installer.exe
if ! makensis -V2 -DARCH="$nsis_arch" -DGAME_NAME=Starfall -DGAME_EXE=game-demo.exe -DFILES="$files" \
  -DOUT_FILE="$installer" "$recipe" >"$work/makensis.log" 2>&1; then
  echo "FAIL: makensis could not build the recipe: $(tail -n 5 "$work/makensis.log")" >&2
  exit 1
fi
pass "$arch makensis built the release's recipe: $(stat -c %s "$installer") bytes"

useradd --no-create-home --home-dir "$work/home" --shell /usr/sbin/nologin "$user" ||
  { echo "FAIL: could not make the user $user" >&2; exit 1; }
mkdir -p "$work/home" "$work/roothome" "$prefix" "$work/bin"
cp "$driver" "$work/bin/"
printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$work/home/.asoundrc"
cp "$work/home/.asoundrc" "$work/roothome/"
chown -R "$user" "$work/home" "$prefix" "$work/bin"

# The Wine of the player (as_player) or of root (as_root), in folder $1.
wine_env_common=(WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
as_player() {
  local dir=$1
  shift
  (cd "$dir" && wine_xvfb_launcher=(runuser -u "$user" -- env HOME="$work/home" "${wine_env_common[@]}") &&
    wine_xvfb_run "$WINE64" "$@")
}
as_root() {
  local dir=$1
  shift
  (cd "$dir" && wine_xvfb_launcher=(env HOME="$work/roothome" "${wine_env_common[@]}") &&
    wine_xvfb_run "$WINE64" "$@")
}
player_settle() { runuser -u "$user" -- env WINEPREFIX="$prefix" "${WINE64%/*}/wineserver" -w 2>/dev/null; }
root_settle() { WINEPREFIX="$prefix" "${WINE64%/*}/wineserver" -w 2>/dev/null; }

as_player "$work" wineboot -i >/dev/null 2>&1
player_settle
as_player "$work" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 &&
  as_player "$work" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$WINE_DESKTOP_SIZE" /f >/dev/null 2>&1 ||
  { echo "FAIL: the player's prefix has no virtual desktop" >&2; exit 1; }
player_settle
[ -d "$prefix/drive_c/windows" ] || { echo "FAIL: the player's prefix was not made" >&2; exit 1; }

installed=$prefix/drive_c/$program_files/Starfall
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Starfall"
copy=$prefix/drive_c/users/$user/AppData/Local/VirtualStore/$program_files/Starfall/setup.cfg
shared=$prefix/drive_c/windows/d3dx.dat
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Starfall'

# Root's turn: the prefix is root's while it runs, then the player's again
# but for what an administrator's install leaves closed to a player.
# Debian's Wine names the prefix's server folder in $prefix/wineserver,
# which must be the running user's: each turn starts a server of its own.
take_for_root() {
  rm -f "$prefix/wineserver"
  chown -R root:root "$prefix"
}
give_to_player() {
  rm -f "$prefix/wineserver"
  chown -R "$user" "$prefix"
  chown root:root "$prefix/drive_c/windows"
  [ -e "$shared" ] && chown root:root "$shared" && chmod 644 "$shared"
  [ -d "$installed" ] && chown -R root:root "$installed" && chmod -R go-w "$installed"
  [ -d "$menu" ] && chown -R root:root "$menu"
}

take_for_root
cp "$installer" "$work/roothome/"
as_root "$work/roothome" starfall-installer.exe /S >"$work/install.out" 2>&1
install_status=$?
root_settle
as_root "$work" reg query "$uninstall_key" /v DisplayName "/reg:$view" >"$work/key.out" 2>&1
key_status=$?
root_settle
give_to_player

expected_files="d3dx.dll game-demo.exe setup.cfg setup.exe uninstall.exe"
listing=$( (cd "$installed" 2>/dev/null && ls -A | tr '\n' ' ' | sed 's/ $//'))
[ "$install_status" -eq 0 ] && [ "$listing" = "$expected_files" ] &&
  pass "$arch the silent install put the game's files, the uninstaller and setup.cfg into $program_files\\Starfall" ||
  fail "$arch install: exit $install_status, the folder holds '$listing'"
[ "$key_status" -eq 0 ] && grep -q 'DisplayName.*Starfall' "$work/key.out" &&
  pass "$arch the game is listed among the installed programs" ||
  fail "$arch no uninstall entry: $(tr -d '\r' <"$work/key.out" | head -c 200)"

installer_choice=$(tr -d '\r' <"$installed/setup.cfg" 2>/dev/null)
installer_device=$(sed -n 's/^D3DDRIVER:   \[[0-9]*\] //p' <<<"$installer_choice")
installer_mode=$(sed -n 's/^MODE:        \[[0-9]*\] //p' <<<"$installer_choice")
[ -n "$installer_device" ] && [ -n "$installer_mode" ] &&
  pass "$arch setup.exe /auto wrote the installer's choice: $installer_device, $installer_mode" ||
  fail "$arch the folder's setup.cfg is no choice: $(head -c 200 <<<"$installer_choice")"

# "Start in" of each shortcut, from the link file itself.
lnk_working_dir() {
  local -a b
  read -r -a b < <(od -An -v -tu1 "$1" | tr -s ' \n' '  ')
  local n=${#b[@]} flags at=76 bit count i text
  ((n >= 76)) || return 1
  u16() { echo $((b[$1] | b[$1 + 1] << 8)); }
  u32() { echo $((b[$1] | b[$1 + 1] << 8 | b[$1 + 2] << 16 | b[$1 + 3] << 24)); }
  flags=$(u32 20)
  ((flags & 0x1)) && at=$((at + 2 + $(u16 $at)))
  ((flags & 0x2)) && at=$((at + $(u32 $at)))
  # NAME, RELATIVE_PATH, then WORKING_DIR: each a count and its characters
  # (two bytes each in a Unicode link).
  for bit in 4 8 16; do
    ((flags & bit)) || continue
    ((at + 2 <= n)) || return 1
    count=$(u16 $at)
    at=$((at + 2))
    if ((bit == 16)); then
      text=
      for ((i = 0; i < count; i++)); do
        text+=$(printf "\\x$(printf %02x "${b[at + ((flags & 0x80) ? 2 * i : i)]}")")
      done
      printf '%s\n' "$text"
      return 0
    fi
    at=$((at + ((flags & 0x80) ? 2 * count : count)))
  done
  return 1
}
expected_dir="C:\\$program_files\\Starfall"
for link in Starfall Setup; do
  start_in=$(lnk_working_dir "$menu/$link.lnk" 2>/dev/null)
  [ "$start_in" = "$expected_dir" ] &&
    pass "$arch the Start menu's \"$link\" starts in $expected_dir" ||
    fail "$arch \"$link\" shortcut: ${start_in:-no link or no Start in} (wanted $expected_dir)"
done
start_folder=$prefix/drive_c/$(tr '\\' '/' <<<"${start_in#C:\\}")

# The player: the game from the shortcut's folder, Setup, the game again.
run_game() {
  as_player "$start_folder" game-demo.exe --json --frames 2 >"$work/$1.out" 2>"$work/$1.err"
  status=$?
  player_settle
}
run_game first
tr -d '\r' <"$work/first.out" | jq -e --arg n "$installer_device" --arg m "$installer_mode" \
  '.bestChoice == false and .device.name == $n and .device.matched == "name+handle" and
   "\(.mode.width)x\(.mode.height)x\(.mode.bpp)" == $m and .framesPresented == 2 and
   (.setupFile | test("^C:.'"${program_files//[()]/.}"'.Starfall.setup.cfg$"))' >/dev/null 2>&1 && [ "$status" -eq 0 ] &&
  pass "$arch the player's first start, from the shortcut's folder, started the installer's choice" ||
  fail "$arch first start: exit $status: $(tr -d '\r' <"$work/first.out" | head -c 400)"

as_player "$start_folder" "$work/bin/setup_driver.exe" setup.exe start "select driver 0" "select mode 1" "click ok" \
  >"$work/setup.out" 2>"$work/setup.err"
player_settle
saved=$(tr -d '\r' <"$work/setup.out" | tail -n1)
player_choice=$(tr -d '\r' <"$copy" 2>/dev/null)
player_mode=$(sed -n 's/^MODE:        \[[0-9]*\] //p' <<<"$player_choice")
[ "$saved" = "exited 0" ] && [ -f "$copy" ] && [ -n "$player_mode" ] &&
  [ "$(tr -d '\r' <"$installed/setup.cfg")" = "$installer_choice" ] &&
  pass "$arch Setup saved the player's own copy ($player_mode); the folder's file is the installer's still" ||
  fail "$arch Setup: '$saved', copy $([ -f "$copy" ] && echo present || echo missing): $(tr -d '\r' <"$work/setup.out" | head -c 300)"
[ "$player_choice" != "$installer_choice" ] || fail "$arch the player chose what the installer had: the next check shows nothing"

run_game second
tr -d '\r' <"$work/second.out" | jq -e --arg m "$player_mode" \
  '"\(.mode.width)x\(.mode.height)x\(.mode.bpp)" == $m and .framesPresented == 2 and
   (.setupFile | test("VirtualStore.'"${program_files//[()]/.}"'.Starfall.setup.cfg$"))' >/dev/null 2>&1 && [ "$status" -eq 0 ] &&
  pass "$arch the game then started the player's choice from the player's copy" ||
  fail "$arch second start: exit $status: $(tr -d '\r' <"$work/second.out" | head -c 400)"

# The uninstaller, as root. It runs a copy of itself from the temporary
# folder and returns at once: the wineserver's wait is the uninstall's.
runuser -u "$user" -- env WINEPREFIX="$prefix" "${WINE64%/*}/wineserver" -k >/dev/null 2>&1
take_for_root
as_root "$work/roothome" "C:\\$program_files\\Starfall\\uninstall.exe" /S >"$work/uninstall.out" 2>&1
uninstall_status=$?
root_settle
as_root "$work" reg query "$uninstall_key" "/reg:$view" >/dev/null 2>&1
key_status=$?
root_settle
give_to_player
left=$( (cd "$prefix/drive_c/$program_files" && find Starfall 2>/dev/null) | tr '\n' ' ')
[ "$uninstall_status" -eq 0 ] && [ ! -e "$installed" ] &&
  pass "$arch the silent uninstall left nothing of the game's folder" ||
  fail "$arch uninstall: exit $uninstall_status, left: ${left:-nothing}"
[ ! -e "$menu" ] && [ "$key_status" -ne 0 ] && pass "$arch its shortcuts and its entry are gone" ||
  fail "$arch uninstall left $([ -e "$menu" ] && echo "the Start-menu folder") $([ "$key_status" -eq 0 ] && echo "the entry")"
[ -f "$copy" ] && [ -f "$shared" ] &&
  pass "$arch the player's own copy and the shared d3dx.dat stay, as the guide says" ||
  fail "$arch uninstall took $([ -f "$copy" ] || echo "the player's copy") $([ -f "$shared" ] || echo d3dx.dat)"

if [ "$failures" -ne 0 ]; then
  echo "the installer ($arch): $failures check(s) failed" >&2
  exit 1
fi
echo "the installer ($arch): all checks passed"
