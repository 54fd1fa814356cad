#pragma once
// Weak references to scene objects and behaviours: a Weak<T> reads as empty once its
// target is destroyed, so holders never follow a dangling pointer.

#include <cstdint>
#include <utility>

// The liveness flag shared between a target and the weak references to it, counted by
// hand (main thread only). It is made when the first weak reference is taken, so targets
// that nobody refers to weakly cost one null pointer.
struct LifeToken {
  uint32_t references = 1;
  bool alive = true;

  static void Retain(LifeToken* token) {
    if (token) ++token->references;
  }
  static void Release(LifeToken* token) {
    if (token && --token->references == 0) delete token;
  }
};

// Base of everything a Weak can point at. The token dies with the target.
class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() {
    if (!life_) return;
    life_->alive = false;
    LifeToken::Release(life_);
  }

  bool IsAlive() const { return !life_ || life_->alive; }
  // The shared flag, made on first use; the caller takes one reference.
  LifeToken* RetainLifeToken() const {
    if (!life_) life_ = new LifeToken{};
    LifeToken::Retain(life_);
    return life_;
  }

 private:
  friend class Scene;
  // Dead from now on, though still in memory (a scene tears a tree down before freeing it).
  void MarkDead() {
    if (!life_) life_ = new LifeToken{};
    life_->alive = false;
  }

  mutable LifeToken* life_ = nullptr;
};

template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* target) : target_(target), life_(target ? target->RetainLifeToken() : nullptr) {}  // NOLINT: implicit by design, like a pointer
  Weak(const Weak& other) : target_(other.target_), life_(other.life_) { LifeToken::Retain(life_); }
  Weak(Weak&& other) noexcept : target_(std::exchange(other.target_, nullptr)), life_(std::exchange(other.life_, nullptr)) {}
  Weak& operator=(Weak other) noexcept {
    std::swap(target_, other.target_);
    std::swap(life_, other.life_);
    return *this;
  }
  ~Weak() { LifeToken::Release(life_); }

  T* Get() const { return life_ && life_->alive ? target_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = Weak(); }

  friend bool operator==(const Weak& a, const Weak& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Weak& a, const T* b) { return a.Get() == b; }

 private:
  T* target_ = nullptr;
  LifeToken* life_ = nullptr;
};
