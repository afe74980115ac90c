// `kest-trigger events --markdown`: the reference of every event (docs/events.md), written from the
// library's own event list and descriptions, so that the document is whatever the declarations say.
#pragma once

#include <ostream>
#include <string>

namespace kest::tool {

// The command that writes docs/events.md from the repository's root, as the reference itself says.
inline constexpr char kEventsReferenceCommand[] =
    "build/default/tools/kest-trigger events --markdown > docs/events.md";

// Writes the reference of the events whose names begin with `prefix` (every event for an empty one) as
// Markdown. Throws UsageError when no event begins with `prefix`, or given `pretty` (Markdown is for people
// already: --pretty would change nothing).
int writeEventsReference(std::ostream& out, const std::string& prefix, bool pretty);

}  // namespace kest::tool
