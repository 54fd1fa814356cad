/*
 * Scales the turn by frame time, making its speed independent of frame rate.
 */
#include "util/rotate.h"

#include "platform/object.h"
#include "platform/time.h"

void Rotate::Update() { object().Rotate(speed * Time::DeltaTime()); }
