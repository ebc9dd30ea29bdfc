#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 30),
# starting from the seeds in tests/fuzz/corpus/<target>/ and first replaying the
# kept findings in tests/fuzz/regressions/<target>/. Prints, per target, the
# executions, the corpus size and the findings; exits non-zero on any finding.
#
#   tools/run_fuzzers.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
build=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B $build -G Ninja -DFENDORIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cc; do targets+=("$(basename "$f" .cc)"); done
fi
cmake --build $build -j"$(nproc)" --target "${targets[@]}" >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
printf '%-22s %12s %8s %8s %s\n' target executions corpus findings seconds
for t in "${targets[@]}"; do
  name=${t%_fuzz}
  corpus=$build/corpus/$name
  findings=$build/findings/$name
  mkdir -p "$corpus" "$findings"
  cp -n tests/fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  log=$build/$name.log
  # The kept findings first: each must now pass.
  if compgen -G "tests/fuzz/regressions/$name/*" >/dev/null; then
    if ! $build/fuzz/$t tests/fuzz/regressions/"$name"/* >"$log.regress" 2>&1; then
      echo "$t: a kept finding fails again, see $log.regress"
      status=1
    fi
  fi
  $build/fuzz/$t "$corpus" -max_total_time="$seconds" -print_final_stats=1 -max_len=4096 \
    -artifact_prefix="$findings/" -timeout=10 -rss_limit_mb=2048 >"$log" 2>&1 || true
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  n_findings=$(find "$findings" -type f | wc -l)
  printf '%-22s %12s %8s %8s %s\n' "$t" "${execs:-0}" "$(ls "$corpus" | wc -l)" "$n_findings" "$seconds"
  if [ "$n_findings" -gt 0 ]; then
    status=1
    echo "  findings in $findings:"; ls "$findings" | sed 's/^/    /'
    grep -m3 -E 'ERROR|SUMMARY|deadly' "$log" | sed 's/^/    /' || true
  fi
done
exit $status
