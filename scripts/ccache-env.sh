# Compiler-cache settings shared by run.sh and test.sh; sourced, not run.
# Paths are hashed relative to the checkout, so a fresh clone in another
# folder (CI clones anew) reuses what an earlier one compiled.
CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR
export CCACHE_NOHASHDIR=1
