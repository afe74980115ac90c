// Reference counting shared by every counted SDK object, and the holder that keeps one reference.
#pragma once

#include <cstdint>
#include <utility>

namespace tevra {

// Every counted SDK object begins with these four slots.
class RefCountInterface {
 public:
  virtual void addReference() = 0;       // slot 0
  virtual int32_t releaseReference() = 0;  // slot 1
  virtual bool hasReferences() = 0;      // slot 2
  virtual ~RefCountInterface() {}        // slot 3
};

// Holds one reference to a counted object. Taking a pointer or being copied adds a reference to a
// non-null target; letting go releases it. A new reference is always taken before the old one is released.
template <class T>
class RefHolder {
 public:
  RefHolder() noexcept = default;
  RefHolder(T* target) : target_(target) {  // NOLINT(google-explicit-constructor): holders convert like pointers
    if (target_) target_->addReference();
  }
  RefHolder(const RefHolder& other) : RefHolder(other.target_) {}
  template <class U>
  RefHolder(const RefHolder<U>& other) : RefHolder(other.get()) {}  // NOLINT(google-explicit-constructor)
  RefHolder(RefHolder&& other) noexcept : target_(std::exchange(other.target_, nullptr)) {}
  ~RefHolder() { reset(nullptr); }

  RefHolder& operator=(const RefHolder& other) {
    reset(other.target_);
    return *this;
  }
  RefHolder& operator=(RefHolder&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(target_, std::exchange(other.target_, nullptr));
      if (old) old->releaseReference();
    }
    return *this;
  }
  RefHolder& operator=(T* target) {
    reset(target);
    return *this;
  }

  void reset(T* target) {
    if (target) target->addReference();
    T* old = std::exchange(target_, target);
    if (old) old->releaseReference();
  }

  T* get() const noexcept { return target_; }
  T* operator->() const noexcept { return target_; }
  T& operator*() const noexcept { return *target_; }
  explicit operator bool() const noexcept { return target_ != nullptr; }

 private:
  T* target_ = nullptr;
};

}  // namespace tevra
