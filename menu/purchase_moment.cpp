#include "menu/purchase_moment.h"

#include <cmath>

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/time.h"
#include "platform/weak.h"
#include "util/sound.h"

namespace {

// Up and back down along half a sine: the item is at rest at both ends.
Routine Bounce(Weak<Object> item) {
  float t = 0;
  for (;;) {
    co_await NextFrame{};
    if (!item) co_return;
    t += Time::DeltaTime() / purchase_moment::kSeconds;
    const float s = t >= 1 ? 1 : 1 + (purchase_moment::kSwell - 1) * std::sin(3.14159265f * t);
    item->SetLocalScale({s, s, 1});
    if (t >= 1) co_return;
  }
}

}  // namespace

void purchase_moment::Play(Behaviour& shop, Object& item) {
  if (Sound* sound = Sound::Instance()) sound->Play("purchase");
  shop.StartRoutine(Bounce(Weak<Object>(&item)));
}
