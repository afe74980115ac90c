// Writing JSON as nlohmann's dump() writes it, compactly: the same bytes, the same error for a string that is
// not UTF-8. Its serializer looks at every byte of a string on its own (about 3 ns a byte); the writer here
// copies runs of plain characters whole, which is what drawn events, forwarded events and journals are
// mostly made of. Floating-point numbers are written by nlohmann itself, so their digits are its own.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kest {

// Json: nlohmann::json or nlohmann::ordered_json. As value.dump(): throws nlohmann's type_error for a string
// that is not UTF-8.
template <class Json = nlohmann::json>
std::string writeJson(const Json& value);

}  // namespace kest
