# Sourced by scripts/windows and scripts/test: Qt for Windows, built once per machine from
# Debian's own qt6-base source with Debian's mingw-w64 compilers, and kept in a cache outside the
# source tree. No package registry this project reaches ships Qt for Windows.
#   ondoria_qt_windows_prefix   prints the folder the cache keeps (or will keep) Qt in;
#   ondoria_qt_windows          builds Qt there unless it is there already.
# Needs the packages of ONDORIA_WINDOWS_PACKAGES (scripts/deps.sh).

ONDORIA_MINGW=x86_64-w64-mingw32
# What Qt is configured with; part of the cache's key, so any change here builds Qt again.
# Everything the program does not use is left out: it shows one window of widgets, draws with
# the raster engine and reads no files but its own.
ONDORIA_QT_WINDOWS_OPTIONS=(
    -DCMAKE_SYSTEM_NAME=Windows
    -DCMAKE_SYSTEM_PROCESSOR=x86_64
    # The posix flavour, whose threads the C++ standard library's std::thread needs.
    -DCMAKE_C_COMPILER=$ONDORIA_MINGW-gcc-posix
    -DCMAKE_CXX_COMPILER=$ONDORIA_MINGW-g++-posix
    -DCMAKE_RC_COMPILER=$ONDORIA_MINGW-windres
    -DCMAKE_FIND_ROOT_PATH=/usr/$ONDORIA_MINGW
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
    # moc, rcc and uic come from the machine's Qt of the same version.
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    # Without INPUT_opengl=no Qt keeps "dynamic GL" on, and the windows plugin does not build.
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    # Debian's source leaves out the tablet library the windows plugin would build with.
    -DFEATURE_tabletevent=OFF
    -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_freetype=OFF
    -DFEATURE_fontconfig=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
    -DFEATURE_zstd=OFF -DFEATURE_androiddeployqt=OFF
    -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_textodfwriter=OFF
    # The machine's libraries are for Linux: Qt builds its own copies into its DLLs.
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_system_libb2=OFF
)

# Debian's version of the qt6-base source, the one the machine's moc, rcc and uic come from.
ondoria_qt_source_version() {
    dpkg-query -W -f='${source:Version}' qt6-base-dev-tools
}

# The version of the mingw-w64 C++ compiler package (GCC's and mingw-w64's versions together).
ondoria_mingw_version() {
    dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix
}

ondoria_qt_windows_prefix() {
    local versions options_hash
    versions="$(ondoria_qt_source_version)-mingw-$(ondoria_mingw_version)" || return 1
    options_hash=$(printf '%s\n' "${ONDORIA_QT_WINDOWS_OPTIONS[@]}" | sha256sum | cut -c1-12)
    printf '%s\n' "${XDG_CACHE_HOME:-$HOME/.cache}/ondoria/qt-$versions-$options_hash" |
        tr '+~' '__'
}

# ondoria_fetch_qt_source FOLDER VERSION: unpacks Debian's qt6-base source of that version, with
# Debian's patches, into FOLDER/qt6-base-*. The source entries are written to an apt
# configuration of the fetch's own beside it, taken from the machine's Debian entries, so the
# machine's package lists stay as they were, and it works without root too.
ondoria_fetch_qt_source() {
    local folder=$1 version=$2 apt=$1/apt
    mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/sources.list.d"
    apt-get indextargets --format 'deb-src $(REPO_URI) $(RELEASE) $(COMPONENT)' \
        'Origin: Debian' 'Identifier: Packages' | sort -u >"$apt/sources.list"
    if ! [ -s "$apt/sources.list" ]; then
        echo "No Debian package source is configured on this machine (apt-get indextargets)." >&2
        return 1
    fi
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list"
        -o "Dir::Etc::SourceParts=$apt/sources.list.d"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt" -o "Dir::Cache::Archives=$apt/archives"
        -o "Debug::NoLocking=1"
        # apt fetches as the user _apt when run as root, who may not write these folders.
        -o "APT::Sandbox::User=$(id -un)")
    echo "Fetching Debian's qt6-base $version source ..."
    apt-get "${options[@]}" -qq update || return 1
    (cd "$folder" && apt-get "${options[@]}" -qq source --only-source "qt6-base=$version") ||
        return 1
    rm -rf "$apt"
}

# ondoria_ninja_progress TOTAL_LOG: reads ninja's output, keeps all of it in TOTAL_LOG and shows
# how far the build is: one line rewritten on a terminal, a line per 5 % otherwise.
ondoria_ninja_progress() {
    awk -v logfile="$1" -v tty="$([ -t 1 ] && echo 1 || echo 0)" '
        { print > logfile; fflush(logfile) }
        match($0, /^\[[0-9]+\/[0-9]+\]/) {
            split(substr($0, 2, RLENGTH - 2), step, "/")
            percent = int(100 * step[1] / step[2])
            elapsed = systime() - start
            line = sprintf("Building Qt for Windows: step %d of %d (%d %%), %d min %02d s",
                           step[1], step[2], percent, elapsed / 60, elapsed % 60)
            if (tty) { printf "\r%s", line; fflush() }
            else if (percent >= shown + 5 || step[1] == step[2]) {
                print line; fflush(); shown = percent - percent % 5
            }
        }
        BEGIN { start = systime(); shown = -5 }
        END { if (tty) print "" }'
}

# ondoria_qt_windows: builds and installs Qt for Windows in the cache unless it is there. A
# stamp written last marks the folder complete, so a build cut short is started again.
ondoria_qt_windows() {
    local prefix
    prefix=$(ondoria_qt_windows_prefix) || return 1
    [ -f "$prefix/ondoria-complete" ] && return 0

    local version work jobs started=$SECONDS
    version=$(ondoria_qt_source_version) || return 1
    work="$prefix.work"
    jobs=$(ondoria_jobs)
    echo "Qt for Windows is not in the cache: building it once from Debian's qt6-base $version" \
        "source into $prefix (about 20 minutes on 2 cores)."
    rm -rf "$work" "$prefix" && mkdir -p "$work" || return 1
    ondoria_fetch_qt_source "$work" "$version" || return 1
    local source
    source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
    [ -n "$source" ] || { echo "The qt6-base source did not unpack in $work." >&2; return 1; }

    echo "Configuring Qt for Windows ..."
    if ! cmake -S "$source" -B "$work/build" -G Ninja "-DCMAKE_INSTALL_PREFIX=$prefix" \
        "${ONDORIA_QT_WINDOWS_OPTIONS[@]}" >"$work/configure.log" 2>&1; then
        tail -n 40 "$work/configure.log" >&2
        echo "Configuring Qt for Windows failed; the whole log is $work/configure.log." >&2
        return 1
    fi
    # NINJA_STATUS gives the step counts the progress is read from; the build's status goes
    # through a file, as a pipeline reports its last command's.
    local log="$work/build.log" status
    { NINJA_STATUS='[%f/%t] ' cmake --build "$work/build" -j "$jobs" 2>&1
      echo $? >"$work/build.status"; } | ondoria_ninja_progress "$log"
    status=$(cat "$work/build.status" 2>/dev/null)
    if [ "$status" != 0 ]; then
        tail -n 40 "$log" >&2
        echo "Building Qt for Windows failed; the whole log is $log." >&2
        return 1
    fi
    cmake --install "$work/build" --strip >"$work/install.log" 2>&1 || {
        tail -n 20 "$work/install.log" >&2; return 1; }
    printf '%s\n' "qt6-base $version" "mingw $(ondoria_mingw_version)" \
        "${ONDORIA_QT_WINDOWS_OPTIONS[@]}" >"$prefix/ondoria-complete"
    rm -rf "$work"
    echo "Qt for Windows built in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s."
}

# ondoria_wine_path QT_PREFIX BUILD_DIR: prints what WINEPATH must hold for Wine to find the DLLs
# the programs of that Windows build, against that Qt, load: the compiler's run-time DLLs, Qt's
# own and the build's DLL of glibc's cos.
ondoria_wine_path() {
    local dll folders=()
    for dll in libstdc++-6.dll libwinpthread-1.dll; do
        folders+=("$(dirname "$(realpath "$($ONDORIA_MINGW-g++-posix -print-file-name=$dll)")")")
    done
    folders+=("$1/bin" "$2/third_party/glibc-cos")
    # Wine reads the folders, as Windows' PATH, separated by ';'.
    local IFS=';'
    echo "${folders[*]}"
}
