/*
 * OnActive switches off one layer against the five enemy layers; the restore covers all 25 ordered
 * pairs, so it need not know which layers were switched.
 */
#include "themes/effects/transparent.h"

#include "platform/object.h"
#include "platform/physics2d.h"

void Transparent::OnActive() {
  const int own = object().layer();
  for (int layer = kFirstEnemyLayer; layer <= kLastEnemyLayer; ++layer) Physics2D::IgnoreLayerCollision(own, layer, true);
}

void Transparent::RestoreEnemyLayerCollisions() {
  for (int a = kFirstEnemyLayer; a <= kLastEnemyLayer; ++a)
    for (int b = kFirstEnemyLayer; b <= kLastEnemyLayer; ++b) Physics2D::IgnoreLayerCollision(a, b, false);
}
