#!/usr/bin/env bash
# d3dx.dat for a standard user, under Wine: a Unix user of the test's own
# (root writes anywhere, and Wine refuses root in another user's prefix)
# with a prefix it owns, whose drive_c/windows it cannot write.
#  - devinfo.exe says why: the Windows directory's file is denied, the
#    user's own in C:\users\USER\AppData\Local\D3DX serves;
#  - the second start of devinfo.exe, of setup.exe (its choice saved) and
#    of the game demo (to its frames, started from that choice) measures
#    nothing and leaves the user's file as it was; the other build's
#    devinfo.exe, when given, uses that same file;
#  - a complete read-only d3dx.dat in the Windows directory is used, and no
#    file of the user's is made from it;
#  - a damaged one there is left as it is, and the user's file serves.
# And an installed game, its folder under Program Files (x86) (named in
# Japanese) owned by root and closed to the user:
#  - setup.exe driven by keys saves the choice without a message box, as
#    the player's own copy under AppData\Local\VirtualStore; game-demo.exe
#    and the C game started from the folder start exactly that choice and
#    say they read that copy; the folder is unchanged;
#  - again with a read-only setup.cfg of another device in the folder: the
#    player's choice wins, and devinfo --explain says the game reads the
#    player's copy;
#  - the game started from another working folder (a launcher, a shortcut
#    without "Start in") starts the player's choice, from the copy of its
#    own folder;
#  - setup.exe started through the folder's short name saves the copy that
#    the game, started through the long name, reads;
#  - a setup.cfg that another program holds open with full sharing is read;
#  - a FIFO at the player's place is reported, not passed over for the
#    folder's file;
#  - with the folder made the player's, an old copy that OK cannot remove
#    (another program holds it) is reported, and the game starts from it.
#
#   tests/wine/standard_user_cache_test.sh BUILD_DIR [OTHER_BUILD_DIR [GAME_DIR]]
#
# GAME_DIR: the folder with game-demo.exe (default: the consumer build
# beside BUILD_DIR).
# Exits 0 with SKIPPED and the reason where the build cannot run under Wine
# or the test cannot make a user (it must run as root).
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repository/build/mingw64}
other=${2:-}
game_dir=${3:-$(dirname "$build")/consumer-$(basename "$build")/game_demo}
source "$repository/scripts/wine/wine_env.sh"
source "$repository/tests/wine/checks.sh"

devinfo=$build/tools/devinfo/devinfo.exe
driver=$build/tests/wine/setup_driver.exe
holder=$build/tests/wine/file_holder.exe
game=$game_dir/game-demo.exe
c_game=$build/tests/c_game/c-game.exe
for program in "$devinfo" "$build/app/setup.exe" "$driver" "$holder" "$game" "$c_game" "$build/dll/d3dx.dll"; do
  [ -f "$program" ] || { echo "FAIL: $program is not built" >&2; exit 1; }
done
arch=$(wine_program_arch "$devinfo") || { echo "FAIL: $devinfo is not a Windows program" >&2; exit 1; }
if ! wine_can_run "$arch"; then
  echo "SKIPPED: d3dx.dat for a standard user ($arch): $WINE_SKIP_REASON"
  exit 0
fi
other_arch=
if [ -n "$other" ]; then
  other_arch=$(wine_program_arch "$other/tools/devinfo/devinfo.exe") || other_arch=
  if [ -z "$other_arch" ] || ! wine_can_run "$other_arch"; then
    echo "SKIPPED: the user's d3dx.dat shared with ${other_arch:-the other build}: ${WINE_SKIP_REASON:-not built}"
    other=
  fi
fi
if [ "$(id -u)" -ne 0 ] || ! command -v useradd >/dev/null || ! command -v runuser >/dev/null; then
  echo "SKIPPED: d3dx.dat for a standard user ($arch): making a Unix user needs root, useradd and runuser"
  exit 0
fi

user=d3du-player-$$
work=$(mktemp -d "${TMPDIR:-/tmp}/standard-user.XXXXXX")
chmod 755 "$work"
cleanup() {
  runuser -u "$user" -- env WINEPREFIX="$work/prefix" "${WINE64%/*}/wineserver" -k >/dev/null 2>&1
  userdel "$user" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
useradd --no-create-home --home-dir "$work/home" --shell /usr/sbin/nologin "$user" ||
  { echo "FAIL: could not make the user $user" >&2; exit 1; }
# Wine makes a prefix only in a folder the user owns. The programs' folder
# is the user's too: setup.exe saves the choice beside itself.
mkdir -p "$work/home" "$work/bin" "$work/prefix"
cp "$devinfo" "$build/app/setup.exe" "$driver" "$game" "$work/bin/"
[ -n "$other" ] && cp "$other/tools/devinfo/devinfo.exe" "$work/bin/devinfo-$other_arch.exe"
printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$work/home/.asoundrc"
chown -R "$user" "$work/home" "$work/prefix" "$work/bin"

# as_user [TRACE] PROGRAM ARGS: the program run by the user in the bin folder.
as_user() {
  (cd "$work/bin" &&
    wine_xvfb_launcher=(runuser -u "$user" -- env HOME="$work/home" WINEPREFIX="$work/prefix"
      WINEDEBUG="${WINE_TRACE:--all}" WINEDLLOVERRIDES="mscoree,mshtml=") &&
    wine_xvfb_run "$WINE64" "$@")
}
settle() { runuser -u "$user" -- env WINEPREFIX="$work/prefix" "${WINE64%/*}/wineserver" -w 2>/dev/null; }

as_user wineboot -i >/dev/null 2>&1
settle
# The virtual desktop of the other Wine tests, whose modes the game sets.
as_user reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1 &&
  as_user reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$WINE_DESKTOP_SIZE" /f >/dev/null 2>&1 ||
  { echo "FAIL: the user's prefix has no virtual desktop" >&2; exit 1; }
settle
windows=$work/prefix/drive_c/windows
[ -d "$windows" ] || { echo "FAIL: the user's prefix was not made" >&2; exit 1; }
chown root:root "$windows" && chmod 755 "$windows"
shared=$windows/d3dx.dat
own=$work/prefix/drive_c/users/$user/AppData/Local/D3DX/d3dx.dat

# start NAME PROGRAM ARGS: traced; `status` its exit code, `measured` the
# count of measuring calls.
start() {
  local name=$1
  shift
  WINE_TRACE=trace+ddraw as_user "$@" >"$work/$name.out" 2>"$work/$name.trace"
  status=$?
  settle
  measured=$(measuring_calls "$work/$name.trace")
}

start first devinfo.exe --explain
tr -d '\r' <"$work/first.out" >"$work/first.txt"
grep -q '^  why: .*windows.d3dx.dat cannot be written by this user: access denied, 0x80070005$' "$work/first.txt" &&
  pass "$arch devinfo --explain: the Windows directory's d3dx.dat is denied to the user" ||
  fail "$arch devinfo --explain does not say the Windows directory is denied: $(grep -A4 '^d3dx.dat' "$work/first.txt")"
grep -qi "^  in use: C:.users.$user.AppData.Local.D3DX.d3dx.dat$" "$work/first.txt" &&
  pass "$arch devinfo --explain names the user's own file" ||
  fail "$arch devinfo --explain names no user's file: $(grep '^  in use' "$work/first.txt")"
[ "$measured" -gt 0 ] && [ -f "$own" ] && [ ! -e "$shared" ] &&
  pass "$arch first start measured ($measured traced calls) and stored in the user's file only" ||
  fail "$arch first start: $measured calls, user's file $([ -f "$own" ] && echo present || echo missing), shared $([ -e "$shared" ] && echo present || echo absent)"
[ -f "$own" ] || { echo "d3dx.dat for a standard user: no user's file, $failures check(s) failed" >&2; exit 1; }
cp -p "$own" "$work/own.before"
stamp=$(stat -c %y "$own")

unchanged() { cmp -s "$own" "$work/own.before" && [ "$(stat -c %y "$own")" = "$stamp" ]; }
start second devinfo.exe --json
[ "$measured" -eq 0 ] && unchanged && pass "$arch devinfo.exe's second start measured nothing, the user's file unchanged" ||
  fail "$arch devinfo.exe's second start: $measured measuring calls, file $(unchanged && echo unchanged || echo changed)"
start setup setup_driver.exe setup.exe start "select driver 0" "select mode 0" "click ok"
saved=$(tr -d '\r' <"$work/setup.out" | tail -n1)
[ "$measured" -eq 0 ] && unchanged && [ "$saved" = "exited 0" ] && [ -f "$work/bin/setup.cfg" ] &&
  pass "$arch setup.exe measured nothing to its dialog and its saved choice, the user's file unchanged" ||
  fail "$arch setup.exe: $measured measuring calls, file $(unchanged && echo unchanged || echo changed), '$saved'"
start game game-demo.exe --json --frames 5
game_status=$status
measured=$(measuring_calls_before_display "$work/game.trace")
[ "$measured" -eq 0 ] && unchanged && [ "$game_status" -eq 0 ] &&
  jq -e '.framesPresented == 5' "$work/game.out" >/dev/null 2>&1 &&
  pass "$arch game-demo.exe found its device without measuring, drew its frames, the user's file unchanged" ||
  fail "$arch game-demo.exe: exit $game_status, $measured measuring calls before its mode, file $(unchanged && echo unchanged || echo changed): $(tr -d '\r' <"$work/game.out" | head -c 300)"
if [ -n "$other" ]; then
  start other "devinfo-$other_arch.exe" --json
  [ "$measured" -eq 0 ] && unchanged && pass "$other_arch devinfo.exe uses the $arch user's file as it is" ||
    fail "$other_arch devinfo.exe: $measured measuring calls, file $(unchanged && echo unchanged || echo changed)"
fi

# A complete file in the Windows directory, which the user may only read.
cp "$work/own.before" "$shared" && chmod 644 "$shared"
rm -f "$own"
start readonly devinfo.exe --json
[ "$measured" -eq 0 ] && [ ! -e "$own" ] && cmp -s "$shared" "$work/own.before" &&
  pass "$arch: a complete read-only d3dx.dat in the Windows directory serves, and is not copied" ||
  fail "$arch read-only shared file: $measured measuring calls, user's file $([ -e "$own" ] && echo made || echo absent)"

# A damaged one: the root's first child past the file's end.
printf '\x00\xff\xff\xff' | dd of="$shared" bs=1 seek=12 conv=notrunc status=none
cp "$shared" "$work/damaged"
start damaged1 devinfo.exe --json
start damaged2 devinfo.exe --json
cmp -s "$shared" "$work/damaged" && [ -f "$own" ] && [ "$measured" -eq 0 ] &&
  pass "$arch: a damaged read-only d3dx.dat is left alone and the user's file serves" ||
  fail "$arch damaged shared file: $(cmp -s "$shared" "$work/damaged" && echo kept || echo changed), user's file $([ -f "$own" ] && echo present || echo missing), $measured calls on the second start"

# The installed game. Its folder's name is outside any Western code page.
installed="$work/prefix/drive_c/Program Files (x86)/ゲーム"
store="$work/prefix/drive_c/users/$user/AppData/Local/VirtualStore/Program Files (x86)/ゲーム"
copy=$store/setup.cfg
mkdir -p "$installed"
cp "$build/app/setup.exe" "$driver" "$game" "$c_game" "$build/dll/d3dx.dll" "$devinfo" "$installed/"
cp "$holder" "$installed/"
chown -R root:root "$installed" && chmod 755 "$installed"
folder_listing() { (cd "$installed" && ls -la --time-style=full-iso . && md5sum -- *); }
# in_game NAME PROGRAM ARGS: run by the user from the game's folder;
# `status` its exit code, its output in $work/NAME.out.
in_game() {
  local name=$1
  shift
  (cd "$installed" && runuser -u "$user" -- env HOME="$work/home" WINEPREFIX="$work/prefix" \
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$WINE64" "$@") >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  settle
}
# installed_case LABEL: setup.exe by keys, then both games, from the folder.
installed_case() {
  local label=$1 listing chosen
  listing=$(folder_listing)
  in_game "$label-setup" setup_driver.exe setup.exe start "select driver 0" "select mode 0" "click ok"
  local transcript
  transcript=$(tr -d '\r' <"$work/$label-setup.out")
  if [ "$(tail -n1 <<<"$transcript")" = "exited 0" ] && ! grep -q MessageBox <<<"$transcript" &&
    [ -f "$copy" ] && [ ! -L "$copy" ]; then
    pass "$arch $label: setup.exe saved the choice as the player's own copy, without a message box"
  else
    fail "$arch $label: setup.exe: $(head -c 300 <<<"$transcript"), copy $([ -f "$copy" ] && echo present || echo missing)"
    return
  fi
  chosen=$(tr -d '\r' <"$copy" | sed -n 's/^D3DDRIVER:   \[[0-9]*\] //p')
  in_game "$label-game" game-demo.exe --json --frames 2
  [ "$status" -eq 0 ] && tr -d '\r' <"$work/$label-game.out" |
    jq -e --arg n "$chosen" '.setupCfg.device.name == $n and .device.name == $n and
      .framesPresented == 2 and (.setupFile | test("VirtualStore.Program Files \\(x86\\).ゲーム.setup.cfg$"))' >/dev/null 2>&1 &&
    pass "$arch $label: game-demo.exe started the player's choice ($chosen) from the player's copy" ||
    fail "$arch $label: game-demo.exe: exit $status: $(tr -d '\r' <"$work/$label-game.out" | head -c 400)"
  in_game "$label-c-game" c-game.exe --start 2
  [ "$status" -eq 0 ] && tr -d '\r' <"$work/$label-c-game.out" |
    jq -e --arg n "$chosen" '.device.name == $n and .framesPresented == 2 and
      (.setupFile | test("VirtualStore.Program Files \\(x86\\).ゲーム.setup.cfg$"))' >/dev/null 2>&1 &&
    pass "$arch $label: the C game started the same choice from the player's copy" ||
    fail "$arch $label: c-game.exe: exit $status: $(tr -d '\r' <"$work/$label-c-game.out" | head -c 400) $(head -c 200 "$work/$label-c-game.err")"
  [ "$(folder_listing)" = "$listing" ] && pass "$arch $label: the game's folder is unchanged" ||
    fail "$arch $label: the game's folder changed: $(diff <(echo "$listing") <(folder_listing) | head -5)"
}
installed_case installed
# A read-only setup.cfg of another device, left there by the installer.
rm -f "$copy"
printf 'D3DDRIVER:   [7] Some Other Adapter \\ Some HAL\r\nMODE:        [0] 640x480x16\r\nSOUNDDRIVER: [-1] DISABLED\r\n' \
  >"$installed/setup.cfg"
chmod 444 "$installed/setup.cfg"
installed_case installed-with-file
in_game explain devinfo.exe --explain
tr -d '\r' <"$work/explain.out" >"$work/explain.txt"
grep -q "^setup.cfg, the player's own copy %LOCALAPPDATA%.VirtualStore.Program Files (x86).ゲーム.setup.cfg (read before the working folder's):$" "$work/explain.txt" &&
  pass "$arch devinfo --explain in the game's folder says the game reads the player's copy" ||
  fail "$arch devinfo --explain names no player's copy: $(grep -i 'setup.cfg' "$work/explain.txt" | head -3)"

# The game's folder as Windows names it.
game_folder='C:\Program Files (x86)\ゲーム'
# held SHARING NAME PROGRAM ARGS: in_game, with another program of the
# player's holding the copy open (file_holder.exe) while PROGRAM runs.
held() {
  local sharing=$1 name=$2
  shift 2
  in_game "$name" file_holder.exe hold "$windows_copy" "$sharing" "$@"
}
windows_copy="C:\\users\\$user\\AppData\\Local\\VirtualStore\\Program Files (x86)\\ゲーム\\setup.cfg"
# started_from NAME LABEL: game-demo.exe's start in $work/NAME.out read the
# player's copy and started its choice.
started_from_copy() {
  local name=$1 label=$2 chosen
  chosen=$(tr -d '\r' <"$copy" | sed -n 's/^D3DDRIVER:   \[[0-9]*\] //p')
  [ "$status" -eq 0 ] && tr -d '\r' <"$work/$name.out" |
    jq -e --arg n "$chosen" '.device.name == $n and .framesPresented == 2 and
      (.setupFile | test("VirtualStore.Program Files \\(x86\\).ゲーム.setup.cfg$"))' >/dev/null 2>&1 &&
    pass "$arch $label" ||
    fail "$arch $label: exit $status: $(tr -d '\r' <"$work/$name.out" | head -c 400) $(head -c 300 "$work/$name.err")"
}

# Started by a launcher from the player's home: the working folder holds
# nothing; the game's folder has the installer's file and the player's
# copy, which wins.
(cd "$work/home" && runuser -u "$user" -- env HOME="$work/home" WINEPREFIX="$work/prefix" \
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$WINE64" "$game_folder\\game-demo.exe" --json --frames 2) \
  >"$work/launcher.out" 2>"$work/launcher.err"
status=$?
settle
started_from_copy launcher "the game started from another working folder started the player's choice from the copy"

# setup.exe started through the folder's short name, the game through the
# long one: one copy.
short=$(cd "$installed" && runuser -u "$user" -- env HOME="$work/home" WINEPREFIX="$work/prefix" WINEDEBUG=-all \
  "$WINE64" file_holder.exe short "$game_folder" 2>/dev/null | tr -d '\r')
settle
if [[ "$short" != *'~'* ]]; then
  fail "$arch: no short name for the game's folder: '$short'"
else
  rm -f "$copy"
  (cd "$installed" && runuser -u "$user" -- env HOME="$work/home" WINEPREFIX="$work/prefix" \
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$WINE64" "$game_folder\\file_holder.exe" in "$short" "$short\\setup_driver.exe" setup.exe start \
    "select driver 0" "select mode 0" "click ok") \
    >"$work/short-setup.out" 2>"$work/short-setup.err"
  settle
  others=$(find "$work/prefix/drive_c/users/$user/AppData/Local/VirtualStore" -name setup.cfg ! -path "$copy" | head -3)
  [ "$(tr -d '\r' <"$work/short-setup.out" | tail -n1)" = "exited 0" ] && [ -f "$copy" ] && [ -z "$others" ] &&
    pass "$arch setup.exe started through the short name $short saved the folder's one copy" ||
    fail "$arch setup.exe through $short: $(tr -d '\r' <"$work/short-setup.out" | head -c 300) $(grep -v "X connection" "$work/short-setup.err" | head -c 300), copy $([ -f "$copy" ] && echo present || echo missing), others: $others"
  in_game short-game game-demo.exe --json --frames 2
  started_from_copy short-game "the game started through the long name read the copy setup.exe saved through the short one"
fi

# Another program holds the copy open, sharing everything: it is read.
held all held-game game-demo.exe --json --frames 2
started_from_copy held-game "a setup.cfg held open by another program with full sharing is read"

# A FIFO at the player's place: reported, not passed over for the
# installer's file in the folder.
cp "$copy" "$work/copy.saved"
rm -f "$copy"
runuser -u "$user" -- mkfifo "$copy"
in_game fifo-game game-demo.exe --json --frames 2
[ "$status" -ne 0 ] && tr -d '\r' <"$work/fifo-game.out" |
  jq -e '.error | test("not a plain file")' >/dev/null 2>&1 && ! grep -q 'Some Other Adapter' "$work/fifo-game.out" &&
  pass "$arch a FIFO at the player's place is reported, not passed over" ||
  fail "$arch FIFO at the player's place: exit $status: $(tr -d '\r' <"$work/fifo-game.out" | head -c 400)"
in_game fifo-c-game c-game.exe --start 2
[ "$status" -eq 3 ] && grep -q 'not a plain file' "$work/fifo-c-game.err" &&
  pass "$arch the C game reports the FIFO at the player's place" ||
  fail "$arch the C game with a FIFO at the player's place: exit $status: $(head -c 300 "$work/fifo-c-game.err")"
rm -f "$copy"
runuser -u "$user" -- cp "$work/copy.saved" "$copy"

# The folder made the player's: OK writes it and removes the old copy; one
# that another program holds cannot go, is reported, and is still a choice
# the game starts.
chown "$user" "$installed" && rm -f "$installed/setup.cfg"
held nodelete held-setup setup_driver.exe setup.exe start "select driver 0" "select mode 0" "click ok" await
transcript=$(tr -d '\r' <"$work/held-setup.out")
grep -q '^exited 0$' <<<"$transcript" && [ -f "$installed/setup.cfg" ] && [ -s "$copy" ] &&
  tr -d '\r' <"$copy" | grep -q '^SOUNDDRIVER: ' &&
  pass "$arch OK that could not remove the old copy saved the folder's file and left a whole copy ($(grep -c MessageBox <<<"$transcript") message)" ||
  fail "$arch OK with the copy held: $(head -c 400 <<<"$transcript") $(head -c 300 "$work/held-setup.err"), copy $(wc -c <"$copy" 2>/dev/null) bytes"
in_game held-setup-game game-demo.exe --json --frames 2
started_from_copy held-setup-game "the game starts from the copy OK could not remove"
chown root "$installed"

if [ "$failures" -ne 0 ]; then
  echo "d3dx.dat for a standard user ($arch): $failures check(s) failed" >&2
  exit 1
fi
echo "d3dx.dat for a standard user ($arch): all checks passed"
