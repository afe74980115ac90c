/*
 * Turns what the tool's session reports into lines on one output stream. The public methods build
 * the same fact twice, as a JSON record and as text for people, and hand both to emit (some
 * through setting), which prints just one, as `pretty_` says. Both forms are built in either mode,
 * so an exception while building the text also stops plain output. Records of scenario steps start
 * from record and their text from linePrefix. The class keeps nothing between calls; the order of
 * lines, such as a family before its events, is up to the caller.
 */
#include "tools/tool_output.h"

#include <algorithm>
#include <vector>

namespace kest::tool {
namespace {

constexpr std::string_view kDataMargin = "     ";

// Starts a record with its scenario line, when it has one, so that every step's records carry it first.
Json record(Line line) {
  Json object = Json::object();
  // Tests whether a line was given, not its value; without one the member is absent rather than
  // null.
  if (line) object["line"] = *line;
  return object;
}

std::string linePrefix(Line line) { return line ? "line " + std::to_string(*line) + ": " : ""; }

// One "path: value" line per leaf (a scalar, or an array of scalars), so that nested records read at a
// glance.
void flatten(const Json& value, const std::string& path, std::vector<std::string>& lines) {
  // Arrays of scalars stay on one line: [1,2] is a leaf, while [1,{"a":2}] is nested and gets a
  // line per element.
  const bool nested = value.is_object() ||
                      (value.is_array() && std::any_of(value.begin(), value.end(), [](const Json& element) {
                         return element.is_structured();
                       }));
  // An empty object counts as nested but has no children to recurse into, so without the empty()
  // test it would leave no line at all; here it prints as {}.
  if (!nested || value.empty()) {
    // The path is empty only when the whole value is one leaf, which then prints without a "path:
    // " in front.
    lines.push_back(path.empty() ? jsonText(value) : path + ": " + jsonText(value));
    return;
  }
  // Object keys join with a dot, and the root adds none: {"a":{"b":1}} gives "a.b: 1".
  if (value.is_object()) {
    for (const auto& item : value.items())
      flatten(item.value(), path.empty() ? item.key() : path + "." + item.key(), lines);
    return;
  }
  // Indexes start at 0 and attach without a dot: [{"x":1},2] gives "[0].x: 1" and "[1]: 2".
  for (std::size_t index = 0; index < value.size(); ++index) {
    flatten(value[index], path + "[" + std::to_string(index) + "]", lines);
  }
}

// Lays out an event's data as an indented block without a final newline. Data that is plain text
// instead of an object goes through flatten as a single quoted leaf.
std::string argumentsText(const Json& data) {
  if (data.is_object() && data.empty()) return std::string(kDataMargin) + "(no arguments)";
  std::vector<std::string> lines;
  flatten(data, "", lines);
  std::string text;
  for (const std::string& line : lines) text.append("\n").append(kDataMargin).append(line);
  // Each line was added with a newline before it, so the first character is dropped. flatten
  // yields at least one line for any value, so there is always a character to drop.
  return text.substr(1);
}

// Only exactly 1 takes the singular, so zero reads "0 events".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string onceText(MockLifetime lifetime) { return lifetime == MockLifetime::kOnce ? ", once" : ""; }

// A code that triggerCodeMeaning does not list still prints its number, followed by "(unexpected
// code)".
std::string codeText(int32_t code) {
  return std::to_string(code) + " (" + std::string(triggerCodeMeaning(code)) + ")";
}

}  // namespace

std::string jsonText(const Json& value, int indent) {
  return value.dump(indent, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

// Adds the final newline itself, so `text` must come without one. The stream is not flushed here.
void Output::emit(const Json& record, const std::string& text) {
  out_ << (pretty_ ? text : jsonText(record)) << '\n';
}

void Output::family(std::string_view prefix, std::size_t count) {
  // A braced list of pairs that each start with a string becomes a JSON object, not an array of
  // arrays; the records built in braces below rely on this too.
  emit({{"family", prefix}, {"count", count}},
       std::string(prefix) + " (" + counted(count, "event", "events") + ")");
}

// The text leaves out the family and is only indented, so it reads properly only after the family
// line it belongs to; the JSON record names the family itself.
void Output::event(std::string_view prefix, std::string_view event) {
  emit({{"family", prefix}, {"event", event}}, "  " + std::string(event));
}

void Output::eventTotal(std::size_t events, std::size_t families) {
  emit({{"total", events}, {"families", families}},
       counted(events, "event", "events") + " in " + counted(families, "family", "families"));
}

void Output::forwarded(const ForwardedEvent& event, Line line) {
  Json out = record(line);
  out["event"] = event.name;
  out["data"] = event.data;
  // Present only for events from the delivery thread; a missing "thread" means the event arrived
  // on the session's own thread.
  if (event.onDeliveryThread) out["thread"] = "delivery";
  emit(out, linePrefix(line) + "received " + event.name +
                (event.onDeliveryThread ? " on the delivery thread\n" : "\n") + argumentsText(event.data));
}

// A trigger's code and what it means, in `out` and as text: "queued" with the delivery's number in mode 1.
std::string triggerAnswer(Json& out, int32_t code, std::optional<uint64_t> delivery) {
  out["code"] = code;
  // The presence of a delivery number decides, not the code. For a queued trigger the code says
  // only that it was queued; how the callback went comes later, in the deliveryEnded record with
  // the same number.
  if (!delivery) {
    out["meaning"] = triggerCodeMeaning(code);
    return codeText(code);
  }
  out["meaning"] = "queued";
  out["delivery"] = *delivery;
  return std::to_string(code) + " (queued as delivery " + std::to_string(*delivery) + ")";
}

void Output::triggered(std::string_view event, int32_t code, Line line, std::optional<uint64_t> delivery) {
  Json out = record(line);
  out["trigger"] = event;
  // One call fills `out` and returns the matching text, so the record and the line cannot disagree
  // about the answer.
  const std::string answer = triggerAnswer(out, code, delivery);
  emit(out, linePrefix(line) + "trigger " + std::string(event) + ": " + answer);
}

void Output::emitted(const Emitted& emitted, int32_t rule, Line line) {
  Json out = record(line);
  out["emitted"] = emitted.event;
  out["rule"] = rule;
  // Tests for presence, so a delay of 0 is still written. With a delay of 50 and delivery 7 the
  // text reads "rule 2 emitted NAME due in 50 ms: 0 (queued as delivery 7)".
  if (emitted.delayMs) out["delayMs"] = *emitted.delayMs;
  const std::string answer = triggerAnswer(out, emitted.code, emitted.delivery);
  emit(out, linePrefix(line) + "rule " + std::to_string(rule) + " emitted " + emitted.event +
                (emitted.delayMs ? " due in " + std::to_string(*emitted.delayMs) + " ms" : "") + ": " +
                answer);
}

void Output::ruleAdded(const Json& rule, int32_t id, Line line) {
  Json out = record(line);
  out["rule"] = rule;
  out["id"] = id;
  // value() throws on anything but an object, hence the test first; a rule of another shape, or
  // one without "api", gives null. The reference keeps the temporary alive to the end of the
  // method.
  const Json& api = rule.is_object() ? rule.value("api", Json()) : Json();
  // Only a positive id means the rule was added; zero or less is printed as the refusal. An "api"
  // that is not a string is shown as JSON.
  emit(out, linePrefix(line) + (id > 0 ? "rule " + std::to_string(id) + " added for " +
                                             (api.is_string() ? api.get<std::string>() : jsonText(api))
                                       : "rule refused: " + std::to_string(id)));
}

void Output::setting(std::string_view key, std::string_view value, std::string_view text, Line line) {
  Json out = record(line);
  out[std::string(key)] = value;
  emit(out, linePrefix(line) + std::string(text));
}

// The recorded name is the one clockNamed accepts, so it can be read back into a Clock.
void Output::clockSet(Clock clock, Line line) {
  setting("clock", clockName(clock),
          clock == Clock::kManual ? "delays counted on the manual clock, which only advanceClock moves"
                                  : "delays counted on the real clock",
          line);
}

void Output::advanced(int32_t ms, int32_t answer, int32_t pending, Line line) {
  Json out = record(line);
  out["advanceClock"] = ms;
  // `answer` carries two things, split here by sign: 3 gives code 0 and advanced 3, while -2 gives
  // code -2 and advanced 0.
  out["code"] = std::min(answer, 0);
  out["advanced"] = std::max(answer, 0);
  out["pending"] = pending;
  // The cast to size_t is reached only when `answer` is not negative; a negative one would turn
  // into a huge count.
  emit(out,
       linePrefix(line) + "advance the clock " + std::to_string(ms) + " ms: " +
           (answer < 0 ? "refused, " + std::to_string(answer)
                       : counted(static_cast<std::size_t>(answer), "delivery", "deliveries") + " started") +
           " (" + std::to_string(pending) + " pending)");
}

void Output::waitedForJournal(const Json& filter, int32_t count, int32_t timeoutMs, int32_t answer,
                              Line line) {
  Json out = record(line);
  out["waitFor"] = filter;
  out["count"] = count;
  out["timeoutMs"] = timeoutMs;
  out["code"] = std::min(answer, 0);
  // The clamped value is looked up because a count of matches is not a code: 3 would read
  // "unexpected code", whereas its clamp, 0, reads "done".
  out["meaning"] = waitCodeMeaning(std::min(answer, 0));
  out["matched"] = std::max(answer, 0);
  emit(out, linePrefix(line) + "wait up to " + std::to_string(timeoutMs) + " ms for " +
                counted(static_cast<std::size_t>(count), "journal entry", "journal entries") + " matching " +
                jsonText(filter) + ": " +
                (answer < 0 ? std::to_string(answer) + " (" + std::string(waitCodeMeaning(answer)) + ")"
                            : std::to_string(answer) + " matched"));
}

void Output::deliveryEnded(const DeliveryEnd& end, Line line, Line triggerLine) {
  Json out = record(line);
  out["delivery"] = end.number;
  out["trigger"] = end.event;
  // Left out when unknown. `line` is the step that reported the end, `triggerLine` the earlier
  // step that queued the delivery, so the text can name two lines.
  if (triggerLine) out["triggerLine"] = *triggerLine;
  out["outcome"] = end.outcome;
  out["code"] = end.code;
  emit(out, linePrefix(line) + "delivery " + std::to_string(end.number) + " of " + end.event +
                (triggerLine ? " (line " + std::to_string(*triggerLine) + ")" : "") + ": " + end.outcome +
                ", code " + std::to_string(end.code));
}

void Output::deliveryMode(DeliveryMode mode, Line line) {
  setting("deliveryMode", deliveryModeName(mode),
          mode == DeliveryMode::kThread ? "callbacks run later, on the library's delivery thread"
                                        : "callbacks run inside the trigger call; queued deliveries dropped",
          line);
}

// Unlike the answers of advanced and waitedForJournal, `code` carries no count, so it is recorded
// without splitting; `pending` is given separately.
void Output::waited(int32_t timeoutMs, int32_t code, int32_t pending, Line line) {
  Json out = record(line);
  out["waitForDeliveries"] = timeoutMs;
  out["code"] = code;
  out["meaning"] = waitCodeMeaning(code);
  out["pending"] = pending;
  emit(out, linePrefix(line) + "wait up to " + std::to_string(timeoutMs) +
                " ms for deliveries: " + std::to_string(code) + " (" + std::string(waitCodeMeaning(code)) +
                ", " + std::to_string(pending) + " pending)");
}

void Output::called(std::string_view api, const CallOutcome& outcome, Line line) {
  Json out = record(line);
  out["call"] = api;
  out["code"] = outcome.code;
  // Stored as a string even when the result is itself JSON, so a reader has to parse it again. An
  // empty result stays "" here, while the text says "no result".
  out["result"] = outcome.result;
  if (outcome.rule) out["rule"] = *outcome.rule;
  emit(out, linePrefix(line) + "call " + std::string(api) + ": code " + std::to_string(outcome.code) +
                (outcome.result.empty() ? ", no result" : ", result " + outcome.result) +
                (outcome.rule ? " (rule " + std::to_string(*outcome.rule) + ")" : ""));
}

void Output::mockedResult(std::string_view api, std::string_view text, MockLifetime lifetime, Line line) {
  Json out = record(line);
  // The lifetime is told by the member's name, not by a member of its own, so a reader has to look
  // for both names; mockedCode does the same.
  out[lifetime == MockLifetime::kOnce ? "mockResultOnce" : "mockResult"] = api;
  out["text"] = text;
  emit(out,
       linePrefix(line) + "mock " + std::string(api) + " result " + std::string(text) + onceText(lifetime));
}

void Output::mockedCode(std::string_view api, int32_t code, MockLifetime lifetime, Line line) {
  Json out = record(line);
  out[lifetime == MockLifetime::kOnce ? "mockCodeOnce" : "mockCode"] = api;
  out["code"] = code;
  emit(out,
       linePrefix(line) + "mock " + std::string(api) + " code " + std::to_string(code) + onceText(lifetime));
}

void Output::clearedMocks(std::string_view api, Line line) {
  Json out = record(line);
  // The two records differ in shape as well as name: "clearMocks" holds true, "clearMock" holds
  // the API's name.
  if (api.empty()) {
    out["clearMocks"] = true;
  } else {
    out["clearMock"] = api;
  }
  emit(out, linePrefix(line) + (api.empty() ? "clear every mock" : "clear the mocks of " + std::string(api)));
}

void Output::resetEngine(Line line) {
  Json out = record(line);
  out["resetEngine"] = true;
  emit(out, linePrefix(line) + "reset the fake engine: every registration forgotten");
}

// `check` holds a reference to the events and views of its strings, so the caller's data must
// outlive this call. Only the events' names are printed, not their data.
void Output::checked(const Check& check) {
  // Made an array from the start so that a check with no events records [] and not null.
  Json names = Json::array();
  for (const ForwardedEvent& event : check.events) names.push_back(event.name);
  Json out{{"trigger", check.event},
           {"code", check.code},
           {"meaning", triggerCodeMeaning(check.code)},
           {"forwarded", check.events.size()},
           {"expected", check.expected},
           {"events", names},
           {"passed", check.passed}};
  // Both words take five characters, so the event names line up in a column.
  std::string text = (check.passed ? "pass " : "FAIL ") + std::string(check.event);
  // The record gets any difference that was given; the text shows it only on a failed check.
  if (!check.difference.empty()) out["difference"] = check.difference;
  if (!check.passed) {
    text += ": " + codeText(check.code) + ", forwarded " + jsonText(names) + ", expected " +
            std::to_string(check.expected);
    if (!check.difference.empty()) text += ", " + std::string(check.difference);
  }
  emit(out, text);
}

namespace {

// One row per parameter, and per field of its records (indented under it).
void describeRows(const Json& entries, const std::string& indent, std::string& text) {
  for (const Json& entry : entries) {
    // at() throws when a member is missing, so each entry must have "name" and "type"; the other
    // members are optional.
    std::string row = indent + entry.at("name").get<std::string>();
    constexpr std::size_t kNameColumn = 32;
    // Pads to the column where types start, counting the indent, so nested rows align as well. A
    // row of 10 characters grows to 32; one of 40 grows to 41, keeping one space before the type.
    row.resize(std::max(row.size() + 1, kNameColumn), ' ');
    row += entry.at("type").get<std::string>();
    if (entry.contains("element")) row += " of " + entry.at("element").get<std::string>();
    if (entry.contains("countName")) row += ", counted by " + entry.at("countName").get<std::string>();
    if (entry.contains("lengthName")) row += ", length in " + entry.at("lengthName").get<std::string>();
    // An array value is not shown in the row; it appears only in the JSON record.
    if (entry.contains("value") && !entry.at("value").is_array()) row += " = " + jsonText(entry.at("value"));
    // A missing "settable" counts as true.
    if (!entry.value("settable", true)) row += " (set by the trigger)";
    text += row + "\n";
    // The fields of an entry of type "array" are not listed; for other types they follow directly,
    // two spaces deeper.
    if (entry.contains("fields") && entry.at("type") != "array")
      describeRows(entry.at("fields"), indent + "  ", text);
  }
}

}  // namespace

// The JSON record is the description unchanged. Its members are still read for the text in plain
// mode, so one that lacks "event", "callback" or "parameters" throws in both modes.
void Output::described(const Json& description) {
  std::string text = description.at("event").get<std::string>() + ": ";
  if (description.at("callback").is_null()) {
    text += "the observer has no callback; nothing is delivered\n";
  } else {
    text += "callback " + description.at("callback").get<std::string>() + " (slot " +
            jsonText(description.at("slot")) + ")\n";
  }
  describeRows(description.at("parameters"), "  ", text);
  // Both branches above and every row end in a newline, so this removes exactly one, even with no
  // parameters; emit puts it back.
  text.pop_back();
  emit(description, text);
}

void Output::checkTotal(std::size_t passed, std::size_t failed) {
  const std::string summary = std::to_string(passed) + " passed, " + std::to_string(failed) + " failed";
  emit({{"passed", passed}, {"failed", failed}, {"summary", summary}}, summary);
}

void Output::fuzzFailed(const FuzzFailure& failure) {
  Json out{{"fuzz", "failed"},         {"seed", failure.seed}, {"index", failure.index},
           {"event", failure.event},   {"code", failure.code}, {"meaning", triggerCodeMeaning(failure.code)},
           {"reproduce", failure.reproduce}};
  std::string text = "FAIL seed " + std::to_string(failure.seed) + ", event " + std::to_string(failure.index) +
                     ": " + std::string(failure.event) + ": " + codeText(failure.code);
  // Without a difference the member is absent, and the code alone tells what went wrong.
  if (!failure.difference.empty()) {
    out["difference"] = failure.difference;
    text += ", " + std::string(failure.difference);
  }
  // The command stands on a line of its own, so it can be copied whole.
  emit(out, text + "\nreproduce: " + std::string(failure.reproduce));
}

void Output::fuzzPassed(uint32_t seed, std::size_t fired, std::size_t events) {
  emit({{"fuzz", "passed"}, {"seed", seed}, {"fired", fired}, {"events", events}},
       "seed " + std::to_string(seed) + ": " + std::to_string(fired) + " random events (" + std::to_string(events) +
           " different) forwarded with the values drawn");
}

void Output::expectation(const Json& expected, bool held, const Json& actual, std::size_t line) {
  // `line` is a plain number here, so it converts to a Line that is always set, and each
  // expectation carries its scenario line.
  Json out = record(line);
  out["expect"] = expected;
  out["held"] = held;
  if (!held) out["actual"] = actual;
  emit(out, linePrefix(line) + "expect " + jsonText(expected) +
                (held ? ": held" : ": FAILED, got " + jsonText(actual)));
}

// Says "held" of all the expectations without checking, so it suits only a run in which none
// failed.
void Output::scenarioTotal(std::size_t steps, std::size_t expectations) {
  const std::string summary =
      counted(steps, "step", "steps") + ", " + counted(expectations, "expectation", "expectations") + " held";
  emit({{"steps", steps}, {"expectations", expectations}, {"summary", summary}}, summary);
}

void Output::surface(const nlohmann::json& counts) {
  std::size_t delivered = 0;
  const std::size_t events = counts.at("events").size();
  // Counts events delivered at least once, not deliveries: counts of 3, 0 and 1 give 2 of 3
  // events.
  for (const auto& [name, event] : counts.at("events").items()) delivered += event.at("delivered") > 0 ? 1 : 0;
  // Each member of "apis" counts as called; its contents are not looked at.
  const std::size_t apis = counts.at("apis").size();
  const std::string summary = "kest: " + std::to_string(delivered) + " of " + std::to_string(events) +
                              " events delivered, " + counted(apis, "API", "APIs") + " called";
  emit({{"surface", {{"eventsDelivered", delivered}, {"events", events}, {"apisCalled", apis}}},
        {"summary", summary}},
       summary);
}

void Output::snapshotDifference(const SnapshotDifference& difference) {
  Json out = {{"entry", difference.entry}, {"path", difference.path}};
  // In the record a side with nothing and a side holding a JSON null both become null; the text
  // tells them apart as "nothing" and "null".
  out["a"] = difference.a ? Json(*difference.a) : Json();
  out["b"] = difference.b ? Json(*difference.b) : Json();
  const auto side = [](const std::optional<nlohmann::json>& value) {
    return value ? value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : std::string("nothing");
  };
  // Entry 0 is not a numbered entry, so it is shown by name alone. An empty path adds nothing to
  // the text.
  const std::string where = difference.entry == 0
                                ? difference.entryName
                                : "entry " + std::to_string(difference.entry) + " (" + difference.entryName + ")";
  emit(out, where + (difference.path.empty() ? "" : " " + difference.path) + ": A " + side(difference.a) +
                ", B " + side(difference.b));
}

void Output::comparisonTotal(std::size_t entriesA, std::size_t entriesB, std::size_t differences) {
  // With no differences only A's count is given, as both sides then hold the same entries.
  // Otherwise it reads like "2 differences (A holds 5 entries, B 6 entries)".
  const std::string summary = differences == 0
                                  ? "the same " + counted(entriesA, "entry", "entries")
                                  : counted(differences, "difference", "differences") + " (A holds " +
                                        counted(entriesA, "entry", "entries") + ", B " +
                                        counted(entriesB, "entry", "entries") + ")";
  emit({{"entriesA", entriesA}, {"entriesB", entriesB}, {"differences", differences}, {"summary", summary}},
       summary);
}

}  // namespace kest::tool
