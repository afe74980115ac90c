/*
 * Turns the JSON text of a rule into a RuleDefinition, or throws at the first thing wrong with it.
 * readRule checks the top level and hands each element of 'emit' to readEmit, which holds it
 * against the event's description from the trigger dispatcher. Templates take a separate path:
 * withoutTemplates splits them from the arguments, checkTemplatedPlace checks where they stand,
 * and argumentsRefusal judges what is left.
 */
#include "debug/harness/rule_reader.h"

#include <cstddef>
#include <limits>
#include <stdexcept>

#include "debug/closest_name.h"
#include "debug/rtc/event_triggers/trigger_dispatcher.h"

namespace kest::harness {
namespace {

constexpr std::string_view kTemplateStart = "{{data.";
constexpr std::string_view kTemplateEnd = "}}";

[[noreturn]] void refuse(const std::string& what) { throw std::invalid_argument("rule: " + what); }

std::string typeName(const nlohmann::ordered_json& value) { return value.type_name(); }

std::string namesList(std::initializer_list<std::string_view> names) {
  std::string list;
  for (std::string_view name : names) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

// Names are compared whole and case-sensitively, so 'Times' is refused where 'times' is known.
// Without this a misspelt optional member would be dropped silently and the rule would act as if
// it had not been given.
void refuseUnknownMembers(const nlohmann::ordered_json& object, std::string_view where,
                          std::initializer_list<std::string_view> known) {
  for (const auto& member : object.items()) {
    bool listed = false;
    for (std::string_view name : known) listed = listed || member.key() == name;
    if (!listed) {
      refuse("unknown member '" + member.key() + "'" + std::string(where) + " (members: " + namesList(known) +
             ")");
    }
  }
}

// Bounds are inclusive, and `most` must not be negative because it is cast to uint64_t. The range
// is tested before narrowing: 18446744073709551615 as a 'delayMs' is refused, where reading it as
// int64_t first would give -1. `least` is cast only when above 0; the lower bound of 'code',
// -2147483648, would become huge and refuse even 5.
int64_t integerMember(const nlohmann::ordered_json& value, const std::string& name, int64_t least,
                      int64_t most) {
  if (!value.is_number_integer()) refuse("'" + name + "' must be an integer, not " + typeName(value));
  // Non-negative integers arrive unsigned, and may be beyond int64_t.
  const bool within = value.is_number_unsigned()
                          ? value.get<uint64_t>() <= static_cast<uint64_t>(most) &&
                                (least <= 0 || value.get<uint64_t>() >= static_cast<uint64_t>(least))
                          : value.get<int64_t>() >= least && value.get<int64_t>() <= most;
  if (!within) {
    refuse("'" + name + "' must be within " + std::to_string(least) + ".." + std::to_string(most) + ", not " +
           value.dump());
  }
  return value.get<int64_t>();
}

std::string textMember(const nlohmann::ordered_json& value, const std::string& name) {
  if (!value.is_string()) refuse("'" + name + "' must be a string, not " + typeName(value));
  std::string text = value.get<std::string>();
  if (text.find('\0') != std::string::npos) refuse("'" + name + "' must not contain NUL");
  return text;
}

// The templates' paths found in `args`, each with where it stands; `args` comes back without them, for the
// check of everything else.
struct TemplatedMember {
  std::vector<std::string> where;  // member names and indexes from the arguments' top
  std::string text;
};

// Copies `value` depth first, leaving templated strings out and recording them in `found`. `where`
// is one path shared by the whole recursion, pushed before a member and popped after it, so each
// find copies it as it stands. {"a":{"b":"{{data.x}}"},"c":1} gives {"a":{},"c":1} and a find at
// {"a","b"}. `value` itself is not tested, so the caller passes an object.
nlohmann::json withoutTemplates(const nlohmann::json& value, std::vector<std::string>& where,
                                std::vector<TemplatedMember>& found) {
  if (value.is_object()) {
    nlohmann::json kept = nlohmann::json::object();
    for (const auto& [name, member] : value.items()) {
      where.push_back(name);
      if (member.is_string() && templatePath(member.get_ref<const std::string&>())) {
        found.push_back({where, member.get<std::string>()});
      } else {
        kept[name] = withoutTemplates(member, where, found);
      }
      where.pop_back();
    }
    return kept;
  }
  if (value.is_array()) {
    nlohmann::json kept = nlohmann::json::array();
    for (std::size_t index = 0; index < value.size(); ++index) {
      where.push_back(std::to_string(index));
      const nlohmann::json& element = value[index];
      if (element.is_string() && templatePath(element.get_ref<const std::string&>())) {
        found.push_back({where, element.get<std::string>()});
        // A null holds the slot so that later elements keep their indexes: ["{{data.x}}",7]
        // becomes [null,7].
        kept.push_back(nullptr);
      } else {
        kept.push_back(withoutTemplates(element, where, found));
      }
      where.pop_back();
    }
    return kept;
  }
  return value;
}

std::string joined(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& part : path) text += (text.empty() ? "" : ".") + part;
  return text;
}

// The descriptions of the members a level of the arguments may name: the event's parameters, a record's
// fields, an array's element's fields.
const nlohmann::json* membersOf(const nlohmann::json& description) {
  if (const auto fields = description.find("fields"); fields != description.end()) return &*fields;
  // Goes down through arrays of arrays until a description with fields turns up; one with neither
  // key gives null.
  if (const auto element = description.find("element"); element != description.end()) return membersOf(*element);
  return nullptr;
}

const nlohmann::json* memberNamed(const nlohmann::json& members, const std::string& name) {
  for (const nlohmann::json& member : members) {
    if (member.value("name", "") == name) return &member;
  }
  return nullptr;
}

// Refuses a templated member whose place names no parameter or field of the event.
void checkTemplatedPlace(const std::string& event, const nlohmann::json& parameters, const TemplatedMember& member) {
  // Walks the path and the description side by side: `members` is the list to look in, `described`
  // the entry found last. For {"list","0","name"} it finds 'list' among the parameters, passes
  // over "0", takes the fields of the list's element and looks for 'name' there.
  const nlohmann::json* members = &parameters;
  const nlohmann::json* described = nullptr;
  for (const std::string& part : member.where) {
    const bool index = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    if (index && described != nullptr) continue;  // an element of the array described
    if (described != nullptr) members = membersOf(*described);
    // Null members mean the path goes on below something without fields, which is refused like an
    // unknown name.
    described = members == nullptr ? nullptr : memberNamed(*members, part);
    if (described == nullptr) {
      refuse("emit '" + event + "': the template '" + member.text + "' stands at 'args." + joined(member.where) +
             "', which names no parameter or field of the event");
    }
  }
}

// The order of steps matters: the event must be known before its description can judge the
// arguments, and templates must be out before argumentsRefusal runs, since a template's text says
// nothing of the type of the value it stands for.
RuleEmit readEmit(const nlohmann::ordered_json& item, std::size_t index) {
  const std::string where = "emit[" + std::to_string(index) + "]";
  if (!item.is_object()) refuse("'" + where + "' must be an object, not " + typeName(item));
  refuseUnknownMembers(item, " in '" + where + "'", {"event", "args", "delayMs"});
  const auto event = item.find("event");
  if (event == item.end()) refuse("'" + where + "' needs an 'event'");
  RuleEmit emit;
  emit.event = textMember(*event, where + ".event");
  const std::optional<nlohmann::json> description = tevra::rtc::describeTriggerEvent(emit.event);
  if (!description) {
    const std::optional<std::string> close = closestEventName(emit.event);
    refuse("unknown event '" + emit.event + "' in '" + where + "'" +
           (close ? " (did you mean '" + *close + "'?)" : std::string()));
  }
  emit.args = nlohmann::json::object();
  if (const auto args = item.find("args"); args != item.end()) {
    if (!args->is_object()) refuse("'" + where + ".args' must be an object, not " + typeName(*args));
    emit.args = nlohmann::json::parse(args->dump());
  }
  if (const auto delay = item.find("delayMs"); delay != item.end()) {
    emit.delayMs = static_cast<int32_t>(
        integerMember(*delay, where + ".delayMs", 0, std::numeric_limits<int32_t>::max()));
  }
  std::vector<std::string> place;
  std::vector<TemplatedMember> templated;
  // Only the check uses this reduced copy; emit.args and argsText keep the templates.
  const nlohmann::json checked = withoutTemplates(emit.args, place, templated);
  for (const TemplatedMember& member : templated) {
    if (!templatePath(member.text)->empty()) checkTemplatedPlace(emit.event, (*description)["parameters"], member);
  }
  emit.templated = !templated.empty();
  emit.argsText = emit.args.dump();
  if (const std::optional<std::string> refused = tevra::rtc::argumentsRefusal(emit.event, checked)) {
    refuse("'" + where + "': " + *refused);
  }
  return emit;
}

}  // namespace

// Splits the path at its dots: "{{data.a.0}}" gives {"a","0"}. An empty part, from a leading,
// trailing or doubled dot, makes the whole text an ordinary string, so a returned path has at
// least one part.
std::optional<std::vector<std::string>> templatePath(std::string_view text) {
  // The start is 7 characters and the end 2, so a text of 9 or fewer has no room for a path.
  // Testing the length first also keeps the substr calls in range.
  if (text.size() <= kTemplateStart.size() + kTemplateEnd.size() || text.substr(0, kTemplateStart.size()) != kTemplateStart ||
      text.substr(text.size() - kTemplateEnd.size()) != kTemplateEnd) {
    return std::nullopt;
  }
  std::string_view path = text.substr(kTemplateStart.size(), text.size() - kTemplateStart.size() - kTemplateEnd.size());
  std::vector<std::string> parts;
  while (true) {
    const std::size_t dot = path.find('.');
    const std::string_view part = path.substr(0, dot);
    // Refusing braces inside a part keeps "{{data.a}}{{data.b}}" from passing as one template,
    // since its first part would be 'a}}{{data'.
    if (part.empty() || part.find_first_of("{} ") != std::string_view::npos) return std::nullopt;
    parts.emplace_back(part);
    if (dot == std::string_view::npos) break;
    path.remove_prefix(dot + 1);
  }
  return parts;
}

RuleDefinition readRule(const char* ruleJson) {
  RuleDefinition rule;
  if (ruleJson == nullptr) refuse("the rule is null");
  try {
    rule.given = nlohmann::ordered_json::parse(ruleJson);
  } catch (const nlohmann::json::parse_error& error) {
    // Rethrown so that a syntax error has the same exception type and prefix as the other
    // refusals.
    refuse(std::string("not JSON: ") + error.what());
  }
  const nlohmann::ordered_json& given = rule.given;
  if (!given.is_object()) refuse("must be a JSON object, not " + typeName(given));
  refuseUnknownMembers(given, "", {"api", "when", "times", "code", "result", "emit"});
  const auto api = given.find("api");
  if (api == given.end()) refuse("needs an 'api'");
  rule.api = textMember(*api, "api");
  if (rule.api.empty()) refuse("'api' must not be empty");
  // An explicit null counts as a pattern, one that matches only the JSON value null; leaving
  // 'when' out is what makes a rule apply to any data.
  if (const auto when = given.find("when"); when != given.end()) rule.when = nlohmann::json::parse(when->dump());
  if (const auto times = given.find("times"); times != given.end()) {
    rule.remaining = integerMember(*times, "times", 1, std::numeric_limits<int64_t>::max());
  }
  if (const auto code = given.find("code"); code != given.end()) {
    rule.answer.code = static_cast<int32_t>(integerMember(*code, "code", std::numeric_limits<int32_t>::min(),
                                                           std::numeric_limits<int32_t>::max()));
  }
  if (const auto result = given.find("result"); result != given.end()) {
    rule.answer.result = textMember(*result, "result");
  }
  // Made even without an 'emit', so that users of the answer can go through its emits without a
  // null test.
  auto emits = std::make_shared<std::vector<RuleEmit>>();
  if (const auto emit = given.find("emit"); emit != given.end()) {
    if (!emit->is_array() || emit->empty()) refuse("'emit' must be a non-empty array of {\"event\", \"args\", \"delayMs\"}");
    for (std::size_t index = 0; index < emit->size(); ++index) emits->push_back(readEmit((*emit)[index], index));
  }
  // A code of 0 and an empty result count as answers, because answers() asks whether they were
  // given, not what they hold.
  if (!rule.answer.answers() && emits->empty()) refuse("needs at least one of 'code', 'result', 'emit'");
  rule.answer.emits = std::move(emits);
  return rule;
}

}  // namespace kest::harness
