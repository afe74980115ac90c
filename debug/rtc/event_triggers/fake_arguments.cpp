/*
 * Builds the argument records whose pointers need backing memory, and ties that memory to an owner
 * object. Each constructor first fills the plain fields from the record's declaration, then points
 * the remaining ones at buffers it holds. Those pointers are therefore good only while the owner
 * lives.
 */
#include "debug/rtc/event_triggers/fake_arguments.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace tevra::rtc {

ByteBuffer::ByteBuffer(std::size_t size, uint8_t value) : bytes_(new uint8_t[size]), size_(size) {
  std::fill_n(bytes_.get(), size_, value);
}

ByteBuffer ByteBuffer::withFakeText(std::size_t size) {
  // Taking the larger size keeps the copy in bounds when the caller asks for less than the text
  // and its terminator.
  ByteBuffer buffer(std::max(size, sizeof(kFakeText)), 0);
  std::memcpy(buffer.get(), kFakeText, sizeof(kFakeText));
  return buffer;
}

void fillByteBuffer(uint8_t*& field, ByteBuffer& owner) {
  // Assigning frees whatever the owner held before, so the field must be repointed afterwards.
  owner = ByteBuffer(kOneByte);
  field = owner.get();
}

// Pairs with the header's extern template declarations, which suppress implicit instantiation
// elsewhere.
template void fillFields(DownlinkEntry& entry);
template void fillFields(DownlinkNetworkInfo& info);

Fake<SpectrumData>::Fake() {
  fill(record_);
  record_.values = values_.get();
}

FakeArray<UserSpectrum>::FakeArray() : records_(new UserSpectrum[kFakeArrayCount]()) {
  for (std::size_t i = 0; i < kFakeArrayCount; ++i) {
    fill(records_[i]);
    // The values remain owned by spectra_[i], which is already built when this body runs.
    records_[i].spectrum = *spectra_[i];
  }
}

Fake<Metadata>::Fake() : bytes_(ByteBuffer::withFakeText(kFakeBufferBytes)) {
  fill(record_);
  record_.bytes = bytes_.get();
}

Fake<media::AudioPcmFrame>::Fake() : frame_(std::make_unique<media::AudioPcmFrame>()) { fill(*frame_); }

Fake<media::VideoFrame>::Fake(VideoFrameForm form) {
  if (form == VideoFrameForm::kMediaPlayer) {
    fillPlayerFrame();
  } else {
    fillFrame();
  }
}

Fake<media::VideoFrame>::~Fake() {
  // Releases in Buffer order; the array's own destruction would run last to first.
  for (ByteBuffer& buffer : buffers_) buffer = ByteBuffer();
}

void Fake<media::VideoFrame>::fillFrame() {
  fill(record_);
  fillByteBuffer(record_.metadataBytes, buffers_[kMetadata]);
  fillByteBuffer(record_.alphaPlane, buffers_[kAlphaPlane]);

  // Chroma planes cover half the rows.
  constexpr int32_t kChromaRowDivisor = 2;
  // Reads the height and strides, so fill must come first: Y gets 32 * 16 = 512 bytes, U and V 16
  // * 16 / 2 = 128 each.
  const auto planeBytes = [this](int32_t stride) {
    return static_cast<std::size_t>(stride * record_.height);
  };
  buffers_[kYPlane] = ByteBuffer(planeBytes(record_.yStride));
  record_.yPlane = buffers_[kYPlane].get();
  buffers_[kUPlane] = ByteBuffer(planeBytes(record_.uStride) / kChromaRowDivisor);
  record_.uPlane = buffers_[kUPlane].get();
  buffers_[kVPlane] = ByteBuffer(planeBytes(record_.vStride) / kChromaRowDivisor);
  record_.vPlane = buffers_[kVPlane].get();
}

void Fake<media::VideoFrame>::fillPlayerFrame() {
  // No fill here: fields not set below, strides included, keep their value-initialised state.
  for (ByteBuffer& buffer : buffers_) buffer = ByteBuffer(kOneByte, kPlayerVideoByte);
  record_.yPlane = buffers_[kYPlane].get();
  record_.uPlane = buffers_[kUPlane].get();
  record_.vPlane = buffers_[kVPlane].get();
  record_.metadataBytes = buffers_[kMetadata].get();
  record_.alphaPlane = buffers_[kAlphaPlane].get();
  record_.width = kPlayerVideoSide;
  record_.height = kPlayerVideoSide;
}

}  // namespace tevra::rtc
