#include "debug/rtc/event_triggers/event_declarations.h"

#include <cctype>

namespace tevra::rtc {

namespace parameter_kind {

nlohmann::json describeValue(const char* name, nlohmann::json type, nlohmann::json value) {
  return {{"name", name}, {"type", std::move(type)}, {"value", std::move(value)}};
}

template <>
UserSpectrum* chosenElements<UserSpectrum>(const nlohmann::json& chosen, ArgumentReader& reader) {
  if (!chosen.is_array()) reader.fail("an array of UserSpectrum", chosen);
  auto spectra = std::make_unique<Fake<SpectrumData>[]>(chosen.size());
  std::unique_ptr<UserSpectrum[]> elements = argument_values::recordsFrom<UserSpectrum>(chosen, reader);
  for (std::size_t i = 0; i < chosen.size(); ++i) elements[i].spectrum = *spectra[i];
  UserSpectrum* kept = elements.get();
  reader.store().keepArray(std::move(spectra));
  reader.store().keepArray(std::move(elements));
  return kept;
}

}  // namespace parameter_kind

std::string triggerMethodName(std::string_view familyClass, std::string_view callback) {
  std::string name = "tevra::rtc::";
  name.append(familyClass).append("::trigger").append(callback);
  const std::size_t first = name.size() - callback.size();
  if (first < name.size())
    name[first] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[first])));
  return name;
}

nlohmann::json parseArguments(const char* data, uint64_t length) {
  if (data == nullptr) length = 0;
  return nlohmann::json::parse(data, data + length, nullptr, /*allow_exceptions=*/true,
                               /*ignore_comments=*/false);
}

}  // namespace tevra::rtc
