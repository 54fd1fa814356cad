#include "play_ui/boss_counters.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gameplay/enemy.h"
#include "platform/camera.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/time.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"

namespace {
constexpr float kBumpSeconds = 0.18f;
constexpr float kBumpScale = 0.35f;  // extra scale at the bump's peak
}  // namespace

int BossCounters::TapsLeft(const Enemy& boss) {
  const int left = boss.bossThresholdClicks - boss.bossClickedNum;
  return left > 0 ? left : 0;
}

void BossCounters::Track(Enemy& boss) {
  tracked_.resize(badges.size());
  for (size_t i = 0; i < badges.size(); ++i) {
    if (tracked_[i].boss) continue;
    tracked_[i] = {Weak<Enemy>(&boss), 0};
    return;
  }
}

void BossCounters::Tapped(const Enemy& boss) {
  for (Tracked& t : tracked_)
    if (t.boss.Get() == &boss) t.bumpSeconds = kBumpSeconds;
}

void BossCounters::Update() {
  tracked_.resize(badges.size());
  const Camera* camera = Camera::Main();
  for (size_t i = 0; i < badges.size(); ++i) {
    const Badge& badge = badges[i];
    Tracked& t = tracked_[i];
    const Enemy* boss = t.boss.Get();
    const bool shown = boss && !boss->dead && camera && badge.rect;
    if (!shown) t.boss = {};
    if (badge.rect) badge.rect->object().SetActive(shown);
    if (!shown) continue;
    t.bumpSeconds = t.bumpSeconds > 0 ? t.bumpSeconds - Time::DeltaTime() : 0;
    const float bump = t.bumpSeconds > 0 ? std::sin(3.14159265f * (1 - t.bumpSeconds / kBumpSeconds)) : 0;
    Place(badge, *boss, bump, *camera);
  }
}

void BossCounters::Place(const Badge& badge, const Enemy& boss, float bump, const Camera& camera) const {
  const Object& body = boss.object();
  const Vec3 at = body.Position() + Vec3{0, 0.5f * body.localScale().y + gapUnits, 0};
  const Vec3 screen = camera.WorldToScreenPoint(at);
  if (layer) {
    // From screen pixels to the layer's own units, measured from its lower-left corner.
    // Kept whole inside the layer (the safe area): a boss at an edge keeps its badge in view.
    const Vec2 local = layer->ToScreen().Inverse({screen.x, screen.y});
    const Rect area = layer->rect();
    const Vec2 half = badge.rect->sizeDelta * 0.5f;
    const float x = std::clamp(local.x - area.x, half.x, std::max(half.x, area.width - half.x));
    const float y = std::clamp(local.y - area.y, half.y, std::max(half.y, area.height - half.y));
    badge.rect->anchoredPosition = {x, y};
  }
  // It grows in with its boss's scale-in, then bumps at each tap.
  const float appeared = boss.startSize > 0 ? Clamp01(body.localScale().x / boss.startSize) : 1.0f;
  badge.rect->object().SetLocalScale(Vec3::One() * appeared * (1 + kBumpScale * bump));
  if (badge.count) badge.count->text = std::to_string(TapsLeft(boss));
}
