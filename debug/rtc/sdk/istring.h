// The SDK's text object, and the out-parameter holder through which operations hand one out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tevra::util {

class IString {
 public:
  virtual bool isEmpty() = 0;           // slot 0
  virtual const char* text() = 0;       // slot 1
  virtual const char* bytes() = 0;      // slot 2
  virtual std::size_t byteCount() = 0;  // slot 3
  virtual IString* duplicate() = 0;     // slot 4
  virtual void release() = 0;           // slot 5: gives the string back to whoever made it
  virtual ~IString() {}                 // slot 6
};

// Holds one string handed out by the SDK and gives it back when replaced or destroyed.
class StringHolder {
 public:
  StringHolder() = default;
  explicit StringHolder(IString* string) : string_(string) {}
  StringHolder(const StringHolder&) = delete;
  StringHolder& operator=(const StringHolder&) = delete;
  ~StringHolder() { reset(nullptr); }

  StringHolder& operator=(IString* string) {
    reset(string);
    return *this;
  }
  // Releases the string held so far unless it is the one given.
  void reset(IString* string) {
    if (string == string_) return;
    if (string_) string_->release();
    string_ = string;
  }

  IString* get() const noexcept { return string_; }
  const char* text() const { return string_ ? string_->text() : nullptr; }

 private:
  IString* string_ = nullptr;
};

}  // namespace tevra::util
