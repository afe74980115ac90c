/*
 * Renders the library's event list and each event's JSON description as one Markdown document. The
 * list is fetched and reduced to the wanted prefix, then the introduction and the family table are
 * written, then a section per event, whose description is asked for only when its turn comes.
 * Parameter tables grow by recursion, each nested record adding its rows below its parent's. A
 * refused request throws before anything is written, while a missing description throws midway,
 * with the earlier sections already in the stream.
 */
#include "tools/events_reference.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "debug/kest_harness.h"
#include "tools/commands.h"
#include "tools/event_catalog.h"
#include "tools/tool_output.h"
#include "tools/tool_session.h"

namespace kest::tool {
namespace {

// The families in dispatch order with their events, as KestListEventsJson gives them.
std::vector<EventFamily> listedFamilies() {
  // With no buffer the call only answers the text's length; a negative answer is an error code and
  // must not reach the size computation below.
  const int32_t length = KestListEventsJson(nullptr, 0);
  if (length < 0) throw std::runtime_error("KestListEventsJson answered " + std::to_string(length));
  // One byte more than the length, for the terminator; the resize after the second call cuts it
  // off again.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  KestListEventsJson(text.data(), static_cast<int32_t>(text.size()));
  text.resize(static_cast<std::size_t>(length));
  const Json listed = Json::parse(text);
  std::vector<EventFamily> families;
  for (const Json& family : listed.at("families")) {
    families.push_back(
        {family.at("prefix").get<std::string>(), family.at("events").get<std::vector<std::string>>()});
  }
  return families;
}

// Inside a table cell a "|" would end the cell.
std::string cell(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '|') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Goes through cell because a table splits at a bare "|" even between backticks.
std::string code(std::string_view text) { return "`" + cell(text) + "`"; }

// An array of records describes each record's fields: the fixed value is how many there are, and the
// first record's fields are listed under it.
bool isArrayOfRecords(const Json& entry) {
  // The emptiness test has to precede front(), which an empty array does not allow. An array of
  // plain values such as [1,2] fails the last test and is shown as its JSON text.
  return entry.contains("value") && entry.at("value").is_array() && !entry.at("value").empty() &&
         entry.at("value").front().is_array();
}

std::string fixedValue(const Json& entry) {
  if (!entry.contains("value")) return "";
  const Json& value = entry.at("value");
  if (!isArrayOfRecords(entry)) return code(jsonText(value));
  // Every record is compared with the first, so three equal ones read "3 records, alike" and three
  // of which one differs "3 records, the first below". A single record is trivially alike, which
  // is why its size is tested first.
  const bool alike =
      std::all_of(value.begin(), value.end(), [&](const Json& record) { return record == value.front(); });
  return std::to_string(value.size()) + (value.size() == 1 ? " record"
                                         : alike           ? " records, alike"
                                                           : " records, the first below");
}

// One row per parameter and per field of its records, fields named by their path (`info.uid`, and
// `speakers[].uid` for the records of an array).
void parameterRows(std::ostream& out, const Json& entries, const std::string& path) {
  for (const Json& entry : entries) {
    const std::string name = path + entry.at("name").get<std::string>();
    std::string type = entry.at("type").get<std::string>();
    if (entry.contains("element")) type += " of " + entry.at("element").get<std::string>();
    if (entry.contains("countName")) type += ", counted by " + code(entry.at("countName").get<std::string>());
    if (entry.contains("lengthName"))
      type += ", length in " + code(entry.at("lengthName").get<std::string>());
    // A description without "settable" counts as settable; only an explicit false earns the note.
    if (!entry.value("settable", true)) type += " (set by the trigger)";
    out << "| " << code(name) << " | " << type << " | " << fixedValue(entry) << " |\n";
    // Recursing right after the parent's row keeps the rows depth first, in the order of the
    // description.
    if (entry.contains("fields")) parameterRows(out, entry.at("fields"), name + ".");
    // Only the first record is expanded; the value cell of the row above has already said how many
    // there are and whether they are alike.
    if (isArrayOfRecords(entry)) parameterRows(out, entry.at("value").front(), name + "[].");
  }
}

void eventSection(std::ostream& out, const Json& description) {
  out << "\n### " << description.at("event").get<std::string>() << "\n\n";
  // The key must be present, with null meaning no callback. Such an event still goes on to its
  // parameters below.
  if (description.at("callback").is_null()) {
    out << "The observer has no callback for it: the trigger answers 0 and nothing is delivered.\n";
  } else {
    out << "Callback " << code(description.at("callback").get<std::string>()) << ", slot "
        << jsonText(description.at("slot")) << ".\n";
  }
  const Json& parameters = description.at("parameters");
  // Leaving here avoids a table header with no rows under it.
  if (parameters.empty()) {
    out << "\nNo parameters.\n";
    return;
  }
  out << "\n| parameter | type | fixed value |\n|---|---|---|\n";
  parameterRows(out, parameters, "");
}

}  // namespace

int writeEventsReference(std::ostream& out, const std::string& prefix, bool pretty) {
  // Both refusals come before the first write, so a refused request leaves the stream untouched.
  if (pretty) throw UsageError("events --markdown writes for people already and takes no --pretty");
  const std::vector<EventFamily> families = eventsBeginningWith(listedFamilies(), prefix);
  if (families.empty()) throw UsageError("no event begins with '" + prefix + "'");
  const std::size_t total = eventCount(families);
  out << "# Events\n\n"
      << "<!-- Written by `" << kEventsReferenceCommand << "`; test_tools checks that it is current. -->\n\n"
      << "Every event the library can fire" << (prefix.empty() ? "" : " beginning with " + code(prefix))
      << ", " << total << " in " << families.size() << " families, as its declarations describe it\n"
      << "(`kest-trigger describe EVENT` prints the same for one event). Families come in the order the\n"
         "dispatcher tries their prefixes, events in name order, and each callback's parameters in its "
         "order,\n"
         "with their types and the fixed values a trigger without arguments gives them. A record's fields "
         "are\n"
         "listed under it by their path (`speakers[].userId`: the field `userId` of each record of the "
         "array\n"
         "`speakers`). A trigger with arguments can choose every parameter and field not set by the "
         "trigger.\n"
         "Where each family's observer is registered: [the C\n"
         "interface](c-interface.md#event-families-and-where-their-observers-are-registered).\n\n"
         "| family | events |\n|---|---|\n";
  for (const EventFamily& family : families)
    out << "| " << code(family.prefix) << " | " << family.events.size() << " |\n";
  for (const EventFamily& family : families) {
    out << "\n## " << family.prefix << "\n";
    for (const std::string& event : family.events) {
      const std::optional<Json> description = Session::describe(event);
      // A plain runtime_error and not a UsageError: the name came from the library's own list, so
      // the request was fine, and the tool exits with kExitFailed.
      if (!description) throw std::runtime_error("the library lists " + event + " but does not describe it");
      eventSection(out, *description);
    }
  }
  return kExitOk;
}

}  // namespace kest::tool
