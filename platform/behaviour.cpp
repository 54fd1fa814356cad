/*
 * Keeps a behaviour's own flags current and passes the rest to the scene of its object. Enabling,
 * leaving the update walk and running routines all end in a Scene call, while the flags decide
 * whether that call is due.
 */
#include "platform/behaviour.h"

#include "platform/object.h"
#include "platform/scene.h"

static_assert(sizeof(Behaviour) <= 32, "the update walk reads two behaviours per cache line");

Scene& Behaviour::scene() const { return object_->scene(); }

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  RefreshUpdateGate();
  if (object_) object_->scene().NoteStructureChange(*object_);
  // Before Awake or while the object is hidden, only the flag and the gate change; the scene's
  // enable and disable steps are not run.
  if (!object_ || !object_->ActiveInHierarchy() || !awakened_) return;
  if (enabled)
    object_->scene().Enable(*this);
  else
    object_->scene().Disable(*this);
}

bool Behaviour::IsActiveAndEnabled() const { return enabled_ && object_ && object_->ActiveInHierarchy(); }

bool Behaviour::IsDying() const { return destroyRequested_ || (object_ && object_->IsDying()); }

void Behaviour::SkipUpdates() {
  if (!wantsUpdate_) return;
  wantsUpdate_ = false;
  RefreshUpdateGate();
  // In a constructor object_ is still null, so clearing the flag is enough.
  if (object_ && creationIndex_ != 0) object_->scene().LeaveUpdates(*this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) { return object_->scene().StartRoutine(*this, std::move(routine)); }

void Behaviour::StopRoutine(RoutineHandle handle) {
  if (handle) object_->scene().StopRoutine(*this, handle.id);
}

void Behaviour::StopAllRoutines() { object_->scene().StopRoutinesOf(*this); }
