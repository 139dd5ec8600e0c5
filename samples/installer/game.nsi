; The installer of a game that ships setup.exe beside its executable, for
; NSIS 3 (makensis runs on Windows and on Linux alike). Copy this file, give
; your game's name and files below, and build it from the folder that holds
; the game's files:
;
;   makensis -DARCH=x64 -DFILES=x64\bin -DGAME_EXE=mygame.exe game.nsi
;
; ARCH x64 makes a 64-bit installer that installs into "Program Files"; x86
; a 32-bit one that installs into "Program Files (x86)" ("Program Files" on
; 32-bit Windows). Take the one that matches the game's executables, and the
; setup.exe and d3dx.dll of the same bitness (the release's x64\bin or
; x86\bin).
;
; The installer runs as administrator: it writes into Program Files and
; leaves the folder's setup.cfg, the installer's choice, which every player
; starts with. A player who runs Setup later saves an own copy instead (see
; "Installing the game" in the game team's guide).
Unicode true

!ifndef GAME_NAME
  !define GAME_NAME "Example Game"
!endif
!ifndef GAME_EXE
  !define GAME_EXE "game.exe"
!endif
!ifndef FILES
  !define FILES "."
!endif
!ifndef ARCH
  !define ARCH x86
!endif
!ifndef OUT_FILE
  !define OUT_FILE "${GAME_NAME} Installer.exe"
!endif
; Where Windows lists the game among the installed programs.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${GAME_NAME}"

!if "${ARCH}" == "x64"
  Target amd64-unicode
  InstallDir "$PROGRAMFILES64\${GAME_NAME}"
!else if "${ARCH}" == "x86"
  Target x86-unicode
  InstallDir "$PROGRAMFILES32\${GAME_NAME}"
!else
  !error "ARCH is x64 or x86"
!endif

!include LogicLib.nsh

Name "${GAME_NAME}"
OutFile "${OUT_FILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The game's files, in one list that both installs and removes them, so
; that the uninstaller takes exactly what the installer put there.
!macro GameFiles ACTION
  !insertmacro ${ACTION} "${GAME_EXE}"
  !insertmacro ${ACTION} "setup.exe"
  !insertmacro ${ACTION} "d3dx.dll"
  ; !insertmacro ${ACTION} "setup.ini"   ; the dialog's title, credits, logo, modes
  ; ...and every other file of the game.
!macroend
!macro InstallFile NAME
  File "${FILES}\${NAME}"
!macroend
!macro RemoveFile NAME
  Delete "$INSTDIR\${NAME}"
!macroend

; The Start menu of all users: the game is installed for every player.
Function .onInit
  SetShellVarContext all
FunctionEnd
Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "${GAME_NAME}"
  SetOutPath "$INSTDIR"
  !insertmacro GameFiles InstallFile
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; A shortcut's "Start in" is the output path when it is made: the game's
  ; folder, whose setup.cfg the game reads and setup.exe writes.
  CreateDirectory "$SMPROGRAMS\${GAME_NAME}"
  CreateShortcut "$SMPROGRAMS\${GAME_NAME}\${GAME_NAME}.lnk" "$INSTDIR\${GAME_EXE}"
  CreateShortcut "$SMPROGRAMS\${GAME_NAME}\Setup.lnk" "$INSTDIR\setup.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${GAME_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; The installer's choice: the best display driver, mode and sound device
  ; of this machine, so that the game's first start needs no Setup. A choice
  ; already there that the game can start (an update over an installed
  ; game) is kept. setup.exe /auto has no window; its one-line log goes into
  ; the details shown.
  InitPluginsDir
  ClearErrors
  ExecWait '"$INSTDIR\setup.exe" /auto /log "$PLUGINSDIR\setup-auto.log"' $0
  ${If} ${Errors}
    DetailPrint "setup.exe could not be run: the game asks for a choice on its first start"
  ${Else}
    ClearErrors
    FileOpen $1 "$PLUGINSDIR\setup-auto.log" r
    ${IfNot} ${Errors}
      FileRead $1 $2
      FileClose $1
      DetailPrint "setup.exe /auto: $2"
    ${EndIf}
    ; 0 written, 1 kept; the others leave the choice to the game's first
    ; start, or to Setup in the Start menu.
    ${If} $0 = 3
      DetailPrint "No hardware display driver was found; run Setup once one is installed."
    ${ElseIf} $0 = 4
      DetailPrint "The game's folder took no setup.cfg; each player's Setup saves an own copy."
    ${EndIf}
  ${EndIf}
SectionEnd

Section "Uninstall"
  !insertmacro GameFiles RemoveFile
  ; The installer's choice (or the one an administrator saved later), and
  ; what a stopped write of it may have left.
  Delete "$INSTDIR\setup.cfg"
  Delete "$INSTDIR\setup.cfg.new"
  Delete "$INSTDIR\setup.cfg.tmp"
  Delete "$INSTDIR\uninstall.exe"
  ; Only an empty folder goes: anything else put there stays, with it.
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${GAME_NAME}\${GAME_NAME}.lnk"
  Delete "$SMPROGRAMS\${GAME_NAME}\Setup.lnk"
  RMDir "$SMPROGRAMS\${GAME_NAME}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Left on purpose: each player's own setup.cfg (under the player's
  ; AppData\Local\VirtualStore) and the shared d3dx.dat in the Windows
  ; folder, which other games use too.
SectionEnd
