#!/usr/bin/env bash
# The Windows packages, made by cpack from a built tree. The zip holds one folder with the program
# and everything it loads. The installer, under Wine in a new prefix, installs without a question
# with /S under Program Files, with a Start-menu entry and an uninstaller listed among the
# installed programs; the installed program starts on the DLLs installed beside it (no WINEPATH)
# and ends with status 0 by File > Exit; the uninstaller, silent too, takes the files away.
#   installer_test.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/wine.sh"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log") ||
    fail "cpack: $(cat "$work/cpack.log")"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
name=ondoria-$version-win64
zip=$work/package/$name.zip
installer=$work/package/$name-setup.exe
[ -f "$zip" ] || fail "cpack made no $name.zip: $(ls "$work/package")"
[ -f "$installer" ] || fail "cpack made no $name-setup.exe: $(ls "$work/package")"

# What the program loads, the licences, the sources the LGPL'd DLL of glibc's cos asks to go with
# it, and nothing else.
files=(ondoria.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll
    styles/qwindowsvistastyle.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll
    libssp-0.dll ondoria-glibc-cos.dll LICENSE.txt THIRD-PARTY.txt licenses/LGPL-3.txt
    licenses/GPL-3.txt licenses/LGPL-2.1.txt licenses/GCC-exception-3.1.txt
    licenses/winpthreads.txt licenses/qt6-base-copyright.txt)
glibc_cos=$(cd "$(dirname "$0")/../../third_party/glibc-cos" && pwd)
while IFS= read -r file; do
    files+=("source/glibc-cos/$file")
done < <(cd "$glibc_cos" && find . -type f | sed 's|^\./||')
printf "$name/%s\n" "${files[@]}" | sort >"$work/files.expected"
# cmake reads zips itself; the listing names folders with a trailing slash.
(cd "$work" && cmake -E tar tf "$zip") | grep -v '/$' | sort >"$work/files.zip" ||
    fail "cmake -E tar could not read the zip"
diff "$work/files.expected" "$work/files.zip" >"$work/files.diff" ||
    fail "the zip does not hold one folder with the program's files: $(cat "$work/files.diff")"

mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip") || fail "cmake -E tar could not unpack the zip"
folder=$work/unzipped/$name
# Each licence text is the one its name says: its title and version.
while read -r file title version; do
    grep -q "^ *${title//_/ } *\$" "$folder/$file" && grep -q "^ *Version $version\b" "$folder/$file" ||
        fail "$file is not the ${title//_/ }, version $version: $(head -n 3 "$folder/$file")"
done <<'LICENCES'
licenses/LGPL-3.txt GNU_LESSER_GENERAL_PUBLIC_LICENSE 3
licenses/GPL-3.txt GNU_GENERAL_PUBLIC_LICENSE 3
licenses/LGPL-2.1.txt GNU_LESSER_GENERAL_PUBLIC_LICENSE 2.1
licenses/GCC-exception-3.1.txt GCC_RUNTIME_LIBRARY_EXCEPTION 3.1
LICENCES
# The sources of glibc's cos are the project's own.
diff -r "$glibc_cos" "$folder/source/glibc-cos" >"$work/sources.diff" ||
    fail "source/glibc-cos is not third_party/glibc-cos: $(head -n 20 "$work/sources.diff")"
# The notice names every DLL that comes with the program, and every licence file it points to is
# there; nothing is left of its template.
notice=$folder/THIRD-PARTY.txt
! grep -n '@[A-Za-z0-9_]*@' "$notice" >"$work/unfilled" ||
    fail "THIRD-PARTY.txt has unfilled fields: $(cat "$work/unfilled")"
for file in "${files[@]}"; do
    [[ $file == *.dll ]] || continue
    grep -qF "${file//\//\\}" "$notice" || fail "THIRD-PARTY.txt does not name $file"
done
while read -r cited; do
    [ -f "$folder/${cited//\\//}" ] || fail "THIRD-PARTY.txt cites $cited, which the zip lacks"
done < <(grep -oE 'licenses\\[A-Za-z0-9.-]*[A-Za-z0-9]' "$notice" | sort -u)

start_xvfb
start_window_manager
start_wine
# The installed program must find its DLLs where it is installed, not where the build found them.
unset WINEPATH
installed="$WINEPREFIX/drive_c/Program Files/Ondoria"
[ ! -e "$installed" ] || fail "the new Wine prefix has Ondoria installed already"

status=0
wine "$installer" /S >"$work/installer.log" 2>&1 </dev/null || status=$?
[ "$status" -eq 0 ] || fail "the installer ended with status $status: $(cat "$work/installer.log")"
for file in "${files[@]}"; do
    [ -f "$installed/$file" ] || fail "the installer put no $file in Program Files\\Ondoria"
done

# The Start-menu entry, for all users or for this one.
shortcut=$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/*' -name 'Ondoria.lnk' |
    head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu entry named Ondoria"
# A shortcut keeps its target's path as text (UTF-16 in its link info too).
grep -aq 'ondoria.exe' "$shortcut" || strings -el "$shortcut" | grep -q 'ondoria.exe' ||
    fail "the Start-menu entry does not start ondoria.exe"

# Among the installed programs, as Windows' own list (and Wine's uninstaller) shows them.
wine uninstaller --list >"$work/installed.txt" 2>&1 </dev/null ||
    fail "wine uninstaller --list: $(cat "$work/installed.txt")"
grep -q '|||Ondoria' "$work/installed.txt" ||
    fail "Ondoria is not among the installed programs: $(cat "$work/installed.txt")"

start_wine_program 'C:\Program Files\Ondoria\ondoria.exe'
find_client_area
[ "$width" = 523 ] || fail "the installed program's window is $width pixels wide, not 523"
exit_program
[ "$app_status" -eq 0 ] || fail "the installed program ended with status $app_status"

# The uninstaller copies itself elsewhere and returns at once; the files go after that.
wine "$installed/Uninstall.exe" /S >"$work/uninstaller.log" 2>&1 </dev/null ||
    fail "the uninstaller failed: $(cat "$work/uninstaller.log")"
uninstalled() { [ ! -e "$installed/ondoria.exe" ] && [ ! -e "$shortcut" ]; }
wait_until "the uninstaller left the program or its Start-menu entry" uninstalled
echo "PASS"
