#pragma once
// One kind of enemy as the spawner knows it: its template and the physics layers under
// which enemies of this kind are found (the merge test pairs like with like).

#include "platform/template.h"

struct EnemyType {
  TemplateRef prefab;
  int layer = 0;  // layer mask: 1 << the kind's physics layer
};
