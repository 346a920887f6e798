# Compiler-cache settings shared by run.sh and test.sh; sourced, not run.
# Paths are hashed relative to the checkout, so a fresh clone in another
# folder (CI clones anew) reuses what an earlier one compiled.
CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR
export CCACHE_NOHASHDIR=1
# The dependency list the compiler writes anyway (-MD) names the headers to hash, so a miss is
# not preprocessed once more only to be hashed: a cold build (a new clone, an empty cache)
# compiled its units with about a sixth less CPU time. Hits are found as before.
export CCACHE_DEPEND=1
