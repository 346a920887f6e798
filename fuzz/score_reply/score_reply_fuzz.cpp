// Fuzz target: a score server's answer read as a table of rows. The first byte picks how many rows
// are asked for; the reader must stop at them and never read past the answer.
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/economy/highscore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int count = data[0] % 64;
  const std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<VDAScoreRow> rows;
  const bool ok = ParseScoreReply(reply, count, rows);
  if (ok && rows.size() != static_cast<size_t>(count)) __builtin_trap();
  if (!ok && !rows.empty()) __builtin_trap();
  int64_t sum = 0;
  for (const VDAScoreRow& row : rows) sum += int64_t{row.score} + row.position + row.levelId + row.name.size();
  return sum == -1 ? 1 : 0;
}
