#!/bin/bash
# One vemrix-cli accuracy run spread over a Slurm array job: each task measures one shard and
# writes it to the shared directory; a last job that depends on the array merges them.
#
#   sbatch --array=1-100 accuracy-array.slurm                      # the shards
#   sbatch --dependency=afterok:<array job id> --wrap \
#     'vemrix-cli accuracy --merge shards/part-*.json --out accuracy.json --json'
#
# INPUTS is per set (all three sets and precisions are measured unless PRECISION says one),
# SHARDS must equal the array's size and SEED be the same for every task, or the merge refuses
# the parts. A task runs one shard on all the processors it is given.
#SBATCH --job-name=vemrix-accuracy
#SBATCH --cpus-per-task=16
#SBATCH --time=02:00:00
#SBATCH --output=shards/slurm-%A_%a.log
set -euo pipefail

INPUTS=${INPUTS:-1000000000}
SHARDS=${SHARDS:-${SLURM_ARRAY_TASK_COUNT:?run as an array job, or set SHARDS}}
SEED=${SEED:-1}
TASK=${SLURM_ARRAY_TASK_ID:?run as an array job}
JOBS=${SLURM_CPUS_PER_TASK:-1}
CLI=${VEMRIX_CLI:-vemrix-cli}
DIR=${SHARD_DIR:-shards}

mkdir -p "$DIR"
# Written under a temporary name first, so that a task cut short leaves no shard to merge.
"$CLI" accuracy ${PRECISION:-} --inputs "$INPUTS" --seed "$SEED" --jobs "$JOBS" \
  --shard "$TASK/$SHARDS" --json --out "$DIR/part-$TASK.json.partial"
mv "$DIR/part-$TASK.json.partial" "$DIR/part-$TASK.json"
