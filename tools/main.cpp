// kest-trigger: shows what any event delivers to a binding layer and how a mock changes an API call,
// through the debugger's exports and the stand-in binding library, as a harness would.
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "tools/commands.h"
#include "tools/events_reference.h"

namespace {

using kest::tool::kExitFailed;
using kest::tool::kExitUsage;

// Names the parser's application and the logger, and begins the error lines written below.
constexpr const char* kToolName = "kest-trigger";

// Standard output carries only the tool's records, so the library's log records go to standard error.
void configureLogging(bool verbose) {
  // spdlog registers the logger under this name and throws if the name is taken, so this may run
  // only once per process. The _mt sink locks, as a process with a delivery thread needs.
  auto logger = spdlog::stderr_color_mt(kToolName);
  logger->set_level(verbose ? spdlog::level::info : spdlog::level::warn);
  spdlog::set_default_logger(std::move(logger));
}

// The first word that is not an option, when it names no subcommand (the top level takes no values).
std::optional<std::string> unknownSubcommand(const CLI::App& app, int argc, char** argv) {
  // Judges only the first word that is not an option: in `--pretty fire X` the flag is skipped,
  // `fire` is recognised and the search ends, so X is never mistaken for a subcommand. This holds
  // while the top level has flags only; an option taking a separate value there would have that
  // value judged as the subcommand.
  for (int index = 1; index < argc; ++index) {
    const std::string word = argv[index];
    // After "--" nothing is an option any more, so the rest is left to the parser.
    if (word == "--") return std::nullopt;
    if (word.empty() || word[0] == '-') continue;
    // The empty filter asks for every declared subcommand; called without an argument,
    // get_subcommands gives those already parsed, and there are none yet.
    for (const CLI::App* subcommand : app.get_subcommands({})) {
      if (subcommand->check_name(word)) return std::nullopt;
    }
    return word;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Fires the debugger's events and makes API calls through it, as a binding layer's test harness does.\n"
      "Output is one JSON object per line; --pretty lays it out for people.",
      kToolName};
  // Exactly one subcommand: the dispatch at the end relies on it when it takes `run` for granted
  // after testing the others.
  app.require_subcommand(1);
  // Lets a subcommand pass options it does not know up to the top level, so `fire X --pretty`
  // works like `--pretty fire X`. Subcommands copy this setting when they are added, so it must
  // come before the first add_subcommand.
  app.fallthrough();
  // The parser keeps references to the variables bound to options and fills them during parse, so
  // all of them must live as long as `app` is used.
  bool pretty = false;
  bool verbose = false;
  app.add_flag("--pretty", pretty, "Print for people instead of JSON lines");
  app.add_flag("-v,--verbose", verbose, "Also show the library's info log records (on standard error)");

  // Stays empty when not given, which selects every event.
  std::string prefix;
  CLI::App* events =
      app.add_subcommand("events", "List every event the library knows, by family, with counts");
  events->add_option("prefix", prefix, "Only the events whose name begins with this");
  bool markdown = false;
  events->add_flag("--markdown", markdown, "Write the events reference (docs/events.md) instead");

  // Shared by `fire` and `describe`; as only one subcommand can be given, they never both write
  // it.
  std::string event;
  // The initial value is what runs when no JSON is given, and capture_default_str shows it in the
  // help, so it has to be set before the option is added.
  std::string eventJson = "{}";
  CLI::App* fire = app.add_subcommand(
      "fire", "Register a forwarder for every family, fire one event and print what was forwarded");
  fire->add_option("event", event, "Event name, e.g. RtcEngineEventHandler_onJoinChannelSuccess")->required();
  CLI::Option* jsonOption =
      fire->add_option("json", eventJson, "The event's JSON text (only checked for well-formedness)")
          ->capture_default_str();
  std::string arguments;
  // The option itself is kept because its count later tells whether --args was given, which the
  // string alone cannot.
  CLI::Option* argumentsOption = fire->add_option(
      "--args", arguments,
      "Fire with these arguments: a JSON object naming callback parameters (see describe), e.g.\n"
      "'{\"uid\":42}'; the others keep their fixed values");
  // fireEvent ignores the JSON text once it has arguments, so giving both is refused as a usage
  // error. Only what stands on the command line counts: the default "{}" does not conflict with
  // --args.
  argumentsOption->excludes(jsonOption);
  bool onDeliveryThread = false;
  fire->add_flag("--thread", onDeliveryThread,
                 "Deliver on the library's delivery thread (delivery mode 1), as a real engine calls back,\n"
                 "and wait for it");
  // The time limit is put in from the constant fireEvent is declared with, so the help follows
  // when it changes.
  fire->footer(
      "Codes: 0 delivered, -1 not handled (no such event in the family), -2 failed (malformed JSON, or\n"
      "arguments the callback cannot take),\n"
      "-7 no observer, -10086 unknown event (no known prefix). Exit status: 0 when delivered, 1 otherwise,\n"
      "2 for an unknown event.\n"
      "With --thread the trigger answers 0 once the delivery is queued (the other codes as without) and is\n"
      "printed first; the tool waits up to " +
      std::to_string(kest::tool::kFireDeliveryTimeoutMs) +
      " ms for the delivery, prints what it forwarded (marked\n"
      "\"thread\":\"delivery\") and how it ended: a \"delivery\" line with its outcome (delivered,\n"
      "observerGone, raised, dropped) and code. A delivery not ended in time fails.");

  CLI::App* fireAll = app.add_subcommand(
      "fire-all", "Fire every event with {} and check that each forwards exactly what it must");
  bool distinct = false;
  fireAll->add_flag("--distinct", distinct,
                    "Fire each with a distinct value for every parameter and field it takes, and check that\n"
                    "the stand-in forwards exactly those under the parameters' names");

  // The defaults shown in the help are the struct's own initialisers, seed 1 and count 1000.
  kest::tool::FuzzRequest fuzzRequest;
  CLI::App* fuzz = app.add_subcommand(
      "fuzz-events", "Fire events with arguments drawn at random and check the stand-in forwards them exactly");
  fuzz->add_option("--seed", fuzzRequest.seed, "The sequence to draw (the same seed draws the same events)")
      ->capture_default_str();
  // The count is signed, so -5 would convert without complaint; the check turns it into a usage
  // error. Zero passes.
  fuzz->add_option("--count", fuzzRequest.count, "How many events to fire")->capture_default_str()->check(CLI::NonNegativeNumber);
  fuzz->add_option("--prefix", fuzzRequest.prefix, "Only the events whose name begins with this");
  fuzz->add_flag("--thread", fuzzRequest.onDeliveryThread,
                 "Deliver each on the library's delivery thread (delivery mode 1) and wait for it");
  fuzz->footer(
      "The events go round the events named by --prefix in list order; every settable parameter and field\n"
      "gets a value at its type's edges or anywhere in range (see KestRandomEventJson). At the first event\n"
      "not answered 0 or not forwarded with exactly the values drawn, prints it with a kest-trigger fire line\n"
      "that fires it again. Poisoning (KestSetPoison) is on. Exit status: 0 when every event was forwarded as drawn, 1 otherwise, 2 for a\n"
      "prefix no event has.");
  CLI::App* describe =
      app.add_subcommand("describe", "Show an event's callback, slot and parameters with their fixed values");
  describe->add_option("event", event, "Event name")->required();

  // The values follow the order of CallRequest's members: no API yet, "{}" for a call without
  // parameters, and no mocks.
  kest::tool::CallRequest request{{}, "{}", {}, {}};
  // These two only hold what the parser reads. They reach the request after parsing, and only when
  // their option was given, because 0 is a return code worth mocking and cannot double as "not
  // given".
  std::string mockResult;
  int32_t mockCode = 0;
  CLI::App* call =
      app.add_subcommand("call", "Make one API call through a debug engine, after recording mocks");
  call->add_option("api", request.api, "API name, e.g. RtcEngine_queryHardwareEncoderAvailable")->required();
  call->add_option("json", request.json, "The call's JSON parameters")->capture_default_str();
  CLI::Option* mockResultOption =
      call->add_option("--mock-result", mockResult, "Report this result text for the API");
  CLI::Option* mockCodeOption =
      call->add_option("--mock-code", mockCode, "Report this return code for the API");
  // Each mock replaces the one before it for the same API, so the two together would keep only one.
  mockResultOption->excludes(mockCodeOption);

  std::string scenarioPath;
  bool surface = false;
  CLI::App* run =
      app.add_subcommand("run", "Run a scenario of JSON lines (calls, mocks, triggers, expectations)");
  run->add_option("file", scenarioPath, "Scenario file, or - for standard input")->required();
  run->add_flag("--surface", surface, "After the run, print how many events it delivered and APIs it called");
  // Empty means no snapshot is written, the same convention as RunExtras uses.
  std::string snapshotPath;
  run->add_option("--snapshot", snapshotPath,
                  "After the run, write the journal to this file as a snapshot (what `compare` reads)");
  // Text only: nothing ties it to the code that reads scenarios, so a step or exit status changed
  // in runScenarioFile has to be changed here as well.
  run->footer(
      "One step per line; blank lines and lines starting with # are skipped:\n"
      "  {\"call\":API,\"data\":{...}}          an API call through the debug engine\n"
      "  {\"mockResult\":API,\"text\":\"...\"}    a mocked result text for later calls of API\n"
      "  {\"mockCode\":API,\"code\":N}          a mocked return code for later calls of API\n"
      "  {\"mockResultOnce\":API,\"text\":\"...\"}  the same for the next successful call only (they queue)\n"
      "  {\"mockCodeOnce\":API,\"code\":N}      the same for a return code\n"
      "  {\"clearMocks\":true}                removes every mock; {\"clearMock\":API} those of one API\n"
      "  {\"resetEngine\":true}               forgets every registration: triggers answer -7\n"
      "  {\"trigger\":EVENT,\"data\":\"{}\"}      an event fired with that JSON text\n"
      "  {\"trigger\":EVENT,\"args\":{...}}     an event fired with the callback's arguments chosen\n"
      "  {\"trigger\":EVENT,\"args\":{...},\"delayMs\":N}  the same, delivered N ms later (delivery thread "
      "only)\n"
      "  {\"deliveryMode\":\"thread\"}          callbacks run later on the library's delivery thread;\n"
      "                                     {\"deliveryMode\":\"caller\"} back inside the trigger (drops the "
      "queue)\n"
      "  {\"waitForDeliveries\":N}            waits at most N ms for every queued delivery (-4 if one "
      "remains)\n"
      "  {\"rule\":{...}}                     a rule as KestAddRule takes it: later calls of its API answer\n"
      "                                     and emit callbacks by it\n"
      "  {\"clock\":\"manual\"}                 delays counted in virtual ms that only advanceClock moves;\n"
      "                                     {\"clock\":\"real\"} back to real ones\n"
      "  {\"advanceClock\":N}                 moves the manual clock N ms on, delivering what falls due\n"
      "  {\"waitFor\":{...},\"count\":N,\"timeoutMs\":N}  waits for N (default 1) journal entries matching "
      "the\n"
      "                                     filter, at most timeoutMs (default 5000; -4 at the timeout)\n"
      "  {\"expect\":{\"code\":N,\"event\":E,\"events\":[E,...],\"result\":\"...\",\"outcomes\":[...],\n"
      "             "
      "\"emitCodes\":[...],\"advanced\":N,\"matched\":N,\"pendingOnce\":N,\"pendingDeliveries\":N}}\n"
      "  {\"expect\":{\"called\":{\"name\":API,\"data\":{...}},\"times\":N}}\n"
      "      checks that the journal holds N calls of API whose data matches (\"data\" and \"times\"\n"
      "      optional: without \"times\", at least one); when it does not, shows the closest calls and where\n"
      "      each differs\n"
      "      checks the last call, trigger, wait, advance or mode switch (a wait's events are those the\n"
      "      delivery thread forwarded since the last wait, advance or switch, its outcomes how those\n"
      "      deliveries ended; a call's emitCodes those of the triggers its rule emitted), and how many\n"
      "      one-shot mocks and deliveries are still queued. E: an event name, or "
      "{\"event\":NAME,\"data\":{...}}\n"
      "      whose data the forwarded arguments must match\n"
      "A call, trigger or wait answering a negative code must be followed by an expectation of that code,\n"
      "a delivery that did not deliver by an expectation of the outcomes, a refused emit by one of the\n"
      "emitCodes, and a trigger queued on the delivery thread (or a call a rule may emit on) by a wait, an\n"
      "advance or a switch back.\n"
      "Before anything runs every line is checked: its shape, the event and API names, a call's and a\n"
      "trigger's JSON text, a trigger's arguments against the event's parameters, a rule and a journal\n"
      "filter as the library checks them; every mistake is reported,\n"
      "each with its line (and the closest known name), and an empty scenario is refused.\n"
      "Exit status: 0 when every expectation held, 1 at the first that failed or at an unexpected failure\n"
      "code, 2 for any mistake found before running.");

  // Two variables of their own, as the order matters to the report: the first file is side A, the
  // second side B.
  std::string snapshotA;
  std::string snapshotB;
  CLI::App* compare = app.add_subcommand(
      "compare", "Compare two journal snapshots (from any package) entry by entry; exit 1 when they differ");
  compare->add_option("a", snapshotA, "The first snapshot file")->required();
  compare->add_option("b", snapshotB, "The second snapshot file")->required();

  // The parser would report a mistyped subcommand as a missing one.
  if (const auto unknown = unknownSubcommand(app, argc, argv)) {
    // The check belongs after the last add_subcommand, since it compares the word with the
    // subcommands declared so far, and before parse, which would otherwise report first.
    std::cerr << kToolName << ": unknown subcommand '" << *unknown
              << "'\nRun with --help for more information.\n";
    return kExitUsage;
  }
  try {
    // A request for help also arrives as a ParseError, so the catch below sees more than mistakes.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // exit prints the help or the error message and answers the parser's own status: 0 for help,
    // and various other numbers for mistakes, which the next line folds into kExitUsage.
    const int status = app.exit(error);
    return status == 0 ? status : kExitUsage;
  }

  // Waits for the parse because `verbose` is known only now, and precedes every subcommand because
  // spdlog's initial default logger writes to standard output, where its lines would mix with the
  // records.
  configureLogging(verbose);
  kest::tool::Output output(std::cout, pretty);
  try {
    // Tested before the plain listing, as both belong to `events`. It writes to std::cout
    // directly, bypassing `output`, and is handed `pretty` only so that it can refuse it.
    if (*events && markdown) return kest::tool::writeEventsReference(std::cout, prefix, pretty);
    if (*events) return kest::tool::listEvents(output, prefix);
    if (*fire) {
      // The option's count decides, not the text: without --args the event is fired with its JSON
      // text, and with it even an empty string is passed on as arguments.
      return kest::tool::fireEvent(output, event, eventJson,
                                   argumentsOption->count() > 0 ? std::optional(arguments) : std::nullopt,
                                   onDeliveryThread);
    }
    if (*fireAll) return kest::tool::fireEveryEvent(output, distinct);
    if (*describe) return kest::tool::describeEvent(output, event);
    if (*fuzz) return kest::tool::fuzzEvents(output, fuzzRequest);
    if (*call) {
      // Copied only when given; setting the code regardless would mock every call with 0.
      if (mockResultOption->count() > 0) request.mockResult = mockResult;
      if (mockCodeOption->count() > 0) request.mockCode = mockCode;
      return kest::tool::callApi(output, request);
    }
    if (*compare) return kest::tool::compareSnapshots(output, snapshotA, snapshotB);
    // Reached only for `run`, the one subcommand left. The braces fill RunExtras in member order,
    // surface first and then the snapshot's path.
    return kest::tool::runScenarioFile(output, scenarioPath, std::cerr, {surface, snapshotPath});
  } catch (const kest::tool::UsageError& error) {
    // UsageError derives from std::runtime_error, so this handler must stay ahead of the general
    // one, which would answer kExitFailed instead. The flush puts records already printed before
    // the message when both streams end in the same place.
    std::cout.flush();
    // One line per mistake (a scenario reports every one it has).
    std::istringstream lines(error.what());
    // Two mistakes joined by a line break come out as two lines, each with the tool's name in
    // front.
    for (std::string line; std::getline(lines, line);) std::cerr << kToolName << ": " << line << '\n';
    return kExitUsage;
  } catch (const std::exception& error) {
    // Any other exception means that the work itself failed, not the request, hence kExitFailed;
    // its text is printed whole, with the tool's name once.
    std::cout.flush();
    std::cerr << kToolName << ": " << error.what() << '\n';
    return kExitFailed;
  }
}
