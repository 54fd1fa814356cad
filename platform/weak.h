#pragma once
// Weak references to scene objects and behaviours: a Weak<T> reads as empty once its
// target is destroyed, so holders never follow a dangling pointer.

#include <memory>

// The liveness flag shared between a target and the weak references to it.
struct LifeToken {
  bool alive = true;
};

// Base of everything a Weak can point at. The token dies with the target.
class Lifetime {
 public:
  Lifetime() : life_(std::make_shared<LifeToken>()) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() { life_->alive = false; }

  bool IsAlive() const { return life_->alive; }
  const std::shared_ptr<LifeToken>& LifeTokenOf() const { return life_; }

 private:
  friend class Scene;
  void MarkDead() { life_->alive = false; }


  std::shared_ptr<LifeToken> life_;
};

template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* target) : target_(target) {  // NOLINT: implicit by design, like a pointer
    if (target) life_ = target->LifeTokenOf();
  }

  T* Get() const { return life_ && life_->alive ? target_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = Weak(); }

  friend bool operator==(const Weak& a, const Weak& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Weak& a, const T* b) { return a.Get() == b; }

 private:
  T* target_ = nullptr;
  std::shared_ptr<const LifeToken> life_;
};
