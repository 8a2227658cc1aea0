#!/usr/bin/env bash
# The build's compiler launcher: runs the compiler through ccache with every
# argument that names a file in the build folder made relative to it (ninja
# runs each step there). ccache makes the paths under the checkout relative
# itself, but not those it passes on inside -Xclang, where CMake names the
# test programs' precompiled header: spelled absolute, they made every test
# object miss the cache in any other clone. For the same reason the header
# itself is not hashed (clang writes the clone's paths into it): it is made
# without the cache, and the launcher writes a checksum of what it was made from
# beside it (<header>.sum, which ccache hashes instead): the compiler, the
# arguments with the clone's folders left out, and the contents of every
# file the header included, read from its dependency file.
#
#   cached-compile.sh <source dir> <build dir> <ccache> <compiler> <args...>
set -u
source_dir="$1" build_dir="$2"
shift 2
args=()
for arg in "$@"; do
  case "$arg" in
    "$build_dir"/*) arg="${arg#"$build_dir"/}" ;;
  esac
  args+=("$arg")
done
pch="" depfile="" previous=""
for arg in "${args[@]}"; do
  case "$previous" in
    -o) case "$arg" in *.pch) pch="$arg" ;; esac ;;
    -MF) depfile="$arg" ;;
  esac
  previous="$arg"
done
if [ -z "$pch" ]; then
  exec env CCACHE_BASEDIR="$source_dir" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros \
    CCACHE_PCH_EXTSUM=1 "${args[@]}"
fi

# A precompiled header is made here, never taken from the cache: another
# clone's would name that clone's files, which clang checks when it reads it.
"${args[@]:1}" || exit $?
{
  "${args[1]}" --version
  for arg in "${args[@]:2}"; do
    arg="${arg//"$build_dir"/<build>}"
    printf '%s\n' "${arg//"$source_dir"/<source>}"
  done
  if [ -n "$depfile" ] && [ -f "$depfile" ]; then
    # "target: dependency dependency \" lines: every name after the colon
    sed -e '1s/^[^:]*://' -e 's/\\$//' "$depfile" | tr ' ' '\n' | sed '/^$/d' |
      while IFS= read -r dependency; do cat "$dependency"; done
  else
    echo "no dependency file: $RANDOM$RANDOM$(date +%s%N)"
  fi
} | sha256sum > "$pch.sum.tmp" && mv "$pch.sum.tmp" "$pch.sum"
