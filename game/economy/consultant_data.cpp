// Reading the consultant table.
#include "game/economy/consultant_data.h"

#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/table_readers.h"
#include "game/economy/table_util.h"

namespace {

// The position is the ConsultantEffect value, so the order must follow the enum: "eco" stands at
// 7, which is kEffectEco.
const char* const kEffectNames[9] = {"buildtime", "buildcost",   "event", "revenue",  "statistic",
                                     "eventchance", "tourist", "eco",   "pollution"};

std::unique_ptr<VDAConsultantData> g_consultants;

}  // namespace

std::string ConsultantEffectToString(int kind) { return econ::NameOf(kEffectNames, kind); }

int ConsultantEffectFromString(std::string_view name) { return econ::ValueOf(kEffectNames, name, kEffectNone); }

std::string ConsultantNameKey(const CONSULTANT_DATA& consultant) { return MakeTextKey(consultant.Name + "_NAME", true); }

VDAConsultantData::VDAConsultantData(std::string_view file) {
  Load(file);
  econ::ForEachTableEntry(*this, "Consultants", [this](const luakit::Object& e) { ReadEntry(e); });
}

VDAConsultantData::~VDAConsultantData() = default;

void VDAConsultantData::ReadEntry(const luakit::Object& e) {
  auto r = std::make_unique<CONSULTANT_DATA>();
  r->Name = script::GetString(e, "Name", "");
  r->Desc = script::GetString(e, "Desc", "");
  r->Portrait = script::GetString(e, "Portrait", "");
  r->Icon = script::GetString(e, "Icon", "");
  r->HireCost = script::GetInt(e, "HireCost", 0);
  r->UpkeepCost = script::GetInt(e, "UpkeepCost", 0);
  r->MinLevel = script::GetInt(e, "MinLevel", 0);
  r->Weight = script::GetInt(e, "Weight", 0);
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    // Script fields count from 1 and the array from 0: Effect1, Param1 and Value1 fill Effects[0].
    CONSULTANT_EFFECT& fx = r->Effects[i];
    fx.kind = ConsultantEffectFromString(script::GetString(e, "Effect" + n, "invalid"));
    // Later numbers are still read after a gap, but the manager stops at the first kEffectNone, so
    // an effect behind a gap has no influence. Effects have to be numbered without gaps.
    if (fx.kind == kEffectNone) continue;
    fx.Param = script::GetString(e, "Param" + n, "");
    fx.Value = script::GetFloat(e, "Value" + n, 0.0f);
    // The factor multiplies building figures and costs that end as integers: only a finite one may pass.
    if (!std::isfinite(fx.Value)) {
      LOG_WARNING("Consultant " << r->Name << ": Value" << n << " is not a finite number; the effect changes nothing");
      // Values are multiplied together, so 1 is the neutral one; a 0 would wipe out the whole
      // product.
      fx.Value = 1.0f;
    }
  }
  if (r->Name.empty()) return;
  // A missing Weight reads as 0 and would leave the consultant out of the weighted draw of offers.
  if (r->Weight < 1) r->Weight = 1;
  if (byName_.Add(r->Name, r.get())) records_.push_back(std::move(r));
}

VDAConsultantData& GetConsultantData() {
  if (!g_consultants) g_consultants = std::make_unique<VDAConsultantData>();
  return *g_consultants;
}

// A consultant manager built without a table of its own keeps pointers to this one and its
// records, so it must no longer be used once this has run.
void DestroyConsultantData() { g_consultants.reset(); }
