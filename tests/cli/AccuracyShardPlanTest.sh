#!/usr/bin/env bash
# The README's plan for runs past one machine, on a small count: shards under GNU parallel, and
# the Slurm array job's script run as its tasks would be, each merged back to exactly what the
# whole run prints; a search that starts from the run's worst inputs.
#   AccuracyShardPlanTest.sh VEMRIX_CLI SLURM_SCRIPT
set -euo pipefail
cli=$1
slurm_script=$2
command -v parallel >/dev/null || { echo "GNU parallel is not installed" >&2; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$cli" accuracy Single --inputs 300 --csv --jobs 2 >"$dir/whole.csv"

# As in the README: N shards, two at a time, then the merge.
seq 1 4 | parallel -j 2 "$cli" accuracy Single --inputs 300 --shard {}/4 --jobs 1 --json --out "$dir/part-{}.json"
"$cli" accuracy --merge "$dir"/part-*.json --csv >"$dir/merged.csv"
cmp "$dir/whole.csv" "$dir/merged.csv"

# Then the search from the worst inputs found, from the merged file or from the shards: each
# shard's worst input of a routine and set is a start, the merged file's one of them.
from_climbs() {
  "$cli" accuracy --search Single --climbs 1 --steps 10 --csv --from "$@" |
    awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "from_climbs") c = i } NR == 2 { print $c }'
}
merged_starts=$(from_climbs "$dir/merged.csv")
shard_starts=$(from_climbs "$dir"/part-*.json)
[ "$merged_starts" -ge 3 ] && [ "$shard_starts" -ge "$merged_starts" ] ||
  { echo "searches from the run start from $merged_starts and $shard_starts inputs" >&2; exit 1; }

# The array job's tasks, one after another, as Slurm would start them.
for task in 1 2 3; do
  SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_COUNT=3 SLURM_CPUS_PER_TASK=2 INPUTS=300 PRECISION=Single \
    SHARD_DIR="$dir/slurm" VEMRIX_CLI="$cli" bash "$slurm_script" 2>/dev/null
done
[ -z "$(ls "$dir"/slurm/*.partial 2>/dev/null)" ]
"$cli" accuracy --merge "$dir"/slurm/part-*.json --csv >"$dir/slurm-merged.csv"
cmp "$dir/whole.csv" "$dir/slurm-merged.csv"
echo "sharded runs merge to the whole run"
