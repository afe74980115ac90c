// The engine records as a binding layer reads them: JSON objects keyed by field name, nested records as
// objects, texts as strings (null stays null), arrays as arrays.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>

#include "debug/rtc/sdk/rtc_engine_records.h"

namespace tevra_wrapper {

nlohmann::json recordJson(const tevra::rtc::RtcConnection& record);
nlohmann::json recordJson(const tevra::rtc::RtcStats& record);
nlohmann::json recordJson(const tevra::rtc::LocalAudioStats& record);
nlohmann::json recordJson(const tevra::rtc::RemoteAudioStats& record);
nlohmann::json recordJson(const tevra::rtc::LocalVideoStats& record);
nlohmann::json recordJson(const tevra::rtc::RemoteVideoStats& record);
nlohmann::json recordJson(const tevra::rtc::AudioVolumeInfo& record);
nlohmann::json recordJson(const tevra::rtc::LastmileProbeLinkResult& record);
nlohmann::json recordJson(const tevra::rtc::LastmileProbeResult& record);
nlohmann::json recordJson(const tevra::rtc::UplinkNetworkInfo& record);
nlohmann::json recordJson(const tevra::rtc::DownlinkEntry& record);
nlohmann::json recordJson(const tevra::rtc::DownlinkNetworkInfo& record);
nlohmann::json recordJson(const tevra::rtc::ClientRoleOptions& record);
nlohmann::json recordJson(const tevra::rtc::WlAccStats& record);
nlohmann::json recordJson(const tevra::rtc::TranscodingVideoStream& record);
nlohmann::json recordJson(const tevra::rtc::RenderingTracingInfo& record);
nlohmann::json recordJson(const tevra::rtc::UserInfo& record);

// `count` records from `records` as an array; a null array or a count below one gives an empty array.
template <class Record, class Count>
nlohmann::json recordsJson(const Record* records, Count count) {
  nlohmann::json array = nlohmann::json::array();
  for (Count index = 0; records != nullptr && index < count; ++index)
    array.push_back(recordJson(records[index]));
  return array;
}

}  // namespace tevra_wrapper
