# The Windows installer beside the ZIP: CPack's NSIS generator with makensis
# (Debian's nsis), included by win32/CMakeLists.txt before CPack.
#
# A 64-bit installer (makensis' own default is 32-bit, and the program is
# 64-bit only): it writes the 64-bit registry view and installs under
# Program Files. Per machine, CPack's default: one copy in Program Files for
# every user, an entry in Apps & features under HKLM, after one elevation
# prompt. It installs the ZIP's three files, a Start-menu folder "mouse
# update rate" with the program's shortcut (the .exe's own icon) and CPack's
# uninstaller shortcut, and an Uninstall key with DisplayName, DisplayVersion,
# Publisher, DisplayIcon, UninstallString and QuietUninstallString. /S
# installs silently, and so does the uninstaller; the licence page shows
# LICENSE.
#   mouse-update-rate-<version>-win64.exe
set(CPACK_PACKAGE_VENDOR "The mouse update rate authors")
set(CPACK_NSIS_PACKAGE_NAME "mouse update rate")
set(CPACK_NSIS_DISPLAY_NAME "mouse update rate")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "mouse update rate")
# Without the version, so that a newer installer finds the older one and
# removes it first.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY mouse-update-rate)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_MUI_ICON ${MOUSE_RATE_ICO})
set(CPACK_NSIS_MUI_UNIICON ${MOUSE_RATE_ICO})
set(CPACK_NSIS_INSTALLED_ICON_NAME mouse-update-rate.exe)
# The finish page's "Run" box; the program lies in the install folder itself.
set(CPACK_NSIS_MUI_FINISHPAGE_RUN mouse-update-rate.exe)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
# NSIS lines pass through CPackConfig.cmake first: a backslash is written \\\\
# and a double quote \\\".
# The shortcut named here rather than through CPACK_PACKAGE_EXECUTABLES, which
# would name its target "$INSTDIR\.\mouse-update-rate.exe".
set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "CreateShortCut \\\"$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\mouse update rate.lnk\\\" \\\"$INSTDIR\\\\mouse-update-rate.exe\\\"")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete \\\"$SMPROGRAMS\\\\$MUI_TEMP\\\\mouse update rate.lnk\\\"")
# What Apps & features and deployment tools run to remove it without questions.
set(uninstall_key "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "WriteRegStr SHCTX \\\"${uninstall_key}\\\" \\\"QuietUninstallString\\\" '\\\"$INSTDIR\\\\Uninstall.exe\\\" /S'")
# The ZIP keeps its top-level folder; the installer has none (CPack would
# otherwise warn at every run that it drops the setting for NSIS).
set(per_generator ${CMAKE_CURRENT_BINARY_DIR}/cpack-per-generator.cmake)
file(WRITE ${per_generator} "if(CPACK_GENERATOR STREQUAL \"NSIS\")\n  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)\nendif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${per_generator})
