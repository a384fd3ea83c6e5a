# Sourced by run_front_half.sh and profile_stages.sh: builds grovet's library
# (Release) into $build unless it is given, then compiles front_half.cpp
# against it as $front_half in $tmp. Needs $here, $repo, $build and $tmp.
if [ "${BUILD_GIVEN:-0}" != 1 ]; then
    cmake -S "$repo" -B "$build" -DSUITE_PROGRAM_LIST=grovet -DSUITE_BUILD_TESTS=OFF \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target grovet_core -j2 >/dev/null
fi
[ -f "$build/grovet/libgrovet_core.a" ] || { echo "no libgrovet_core.a in $build/grovet" >&2; exit 1; }
front_half="$tmp/front_half"
c++ -std=c++17 -O3 -DNDEBUG -I"$repo/grovet" "$here/front_half.cpp" \
    "$build/grovet/libgrovet_core.a" "$build/seqio/libseqio.a" -lnewmat -lboost_regex -lopenblas -lz -pthread \
    -o "$front_half"
