; The installer: for the user who runs it, without an administrator, into
; %LOCALAPPDATA%\Programs\velquint, with a Start menu entry and an uninstaller listed in the
; installed apps. scripts/windows.sh makes it with makensis, giving VERSION, ICON, STAGE (the folder of
; the zip's files) and OUTFILE.
; 64-bit, as the programs are (and wine64 runs it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
Name "velquint ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\velquint"
Icon "${ICON}"
UninstallIcon "${ICON}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\velquint"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\velquint.exe"
  File "${STAGE}\velquint-capture.exe"
  File "${STAGE}\velquint.dat"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\velquint.lnk" "$INSTDIR\velquint.exe" "" "$INSTDIR\velquint.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "velquint"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The velquint developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velquint.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\velquint.lnk"
  Delete "$INSTDIR\velquint.exe"
  Delete "$INSTDIR\velquint-capture.exe"
  Delete "$INSTDIR\velquint.dat"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
