# Shared by the whole-command benchmarks: runs the shell functions named as
# arguments one after another, $rounds rounds, writing each round's wall
# times in microseconds as one line of ./times; median K then gives the
# median of the K-th.
now_us() { echo "${EPOCHREALTIME/./}"; }
alternate() {
  for _ in $(seq "$rounds"); do
    for run in "$@"; do
      t0=$(now_us); "$run"; t1=$(now_us)
      printf '%s ' "$((t1 - t0))"
    done
    echo
  done >times
}
median() { cut -d' ' -f"$1" times | sort -n | sed -n "$(((rounds + 1) / 2))p"; }
