"""What a test checks the binding layer did: journal entries as objects, the messages of failed assertions (from
the library's near misses: the package only formats them), and the files a test's journal snapshots go to."""

import difflib
import hashlib
import json
import pathlib
import string

# Members an entry line shows after its code, when the entry has them.
_LISTED_MEMBERS = ("outcome", "mock", "rule", "causedBy", "delivery", "delayMs")
# Longer values are cut to this many characters in an assertion's message, "..." included.
SHORT_VALUE = 60
# At most this many differences of one near miss, and this many matching entries, are listed.
LISTED_DIFFERENCES = 5
LISTED_MATCHES = 10


def _refuse_constant(constant):
    raise ValueError(f"{constant} is not JSON")


def parsed_data(text):
    """An entry's data: the value its text holds, the text itself when it is not JSON, None for null."""
    if text is None:
        return None
    try:
        return json.loads(text, parse_constant=_refuse_constant)
    except ValueError:
        return text


class JournalEntry:
    """One journal entry. `entry` is the dict as journal() shows it; the attributes are its members by their
    Python names, None when the entry lacks one, and `data` is the value its text holds (the text itself when
    it is not JSON, None for null)."""

    kind = None
    # (attribute, the journal's member)
    _MEMBERS = (("seq", "seq"), ("engine", "engine"), ("fake_engine", "fakeEngine"), ("name", "name"),
                ("code", "code"))
    # The same, of the members the journal writes only when true: the attribute is False when one is absent.
    _FLAGS = ()

    def __init__(self, entry):
        self.entry = entry
        for attribute, member in self._MEMBERS:
            setattr(self, attribute, entry.get(member))
        for attribute, member in self._FLAGS:
            setattr(self, attribute, entry.get(member, False))
        self.data = parsed_data(entry.get("data"))

    def __eq__(self, other):
        return type(other) is type(self) and other.entry == self.entry

    __hash__ = None

    def __repr__(self):
        return f"<kest.{type(self).__name__} {entry_line(self.entry).strip()}>"


class CallEntry(JournalEntry):
    """A call through a debug engine: also `real_code` (what the binding layer's CallApi answered), `mock`
    ("none", "result", "code", "resultOnce", "codeOnce" or "rule"), `buffer_count`, `rule` (the id of the
    rule that applied, or None) and `in_callback` (True when the binding layer made the call from inside one
    of its callbacks, else False)."""

    kind = "call"
    _MEMBERS = JournalEntry._MEMBERS + (("real_code", "realCode"), ("mock", "mock"),
                                        ("buffer_count", "bufferCount"), ("rule", "rule"))
    _FLAGS = (("in_callback", "inCallback"),)


class TriggerEntry(JournalEntry):
    """A trigger: also `arguments` (True when made with chosen arguments), `delivery` and `delay_ms` (when
    queued), `caused_by` and `rule` (when a rule emitted it), and `callback_us`: how many microseconds the
    callback ran inside the trigger call (DELIVER_ON_CALLER mode), or None when it ran there not at all."""

    kind = "trigger"
    _MEMBERS = JournalEntry._MEMBERS + (("delivery", "delivery"), ("delay_ms", "delayMs"),
                                        ("caused_by", "causedBy"), ("rule", "rule"), ("callback_us", "callbackUs"))
    _FLAGS = (("arguments", "arguments"),)


class DeliveryEntry(JournalEntry):
    """The end of a queued delivery: also `delivery` (the trigger's number), `outcome` ("delivered",
    "observerGone", "raised" or "dropped"), `delay_ms`, `caused_by`, `rule`, and `callback_us`: how many
    microseconds the callback ran, or None when it did not run."""

    kind = "delivery"
    _MEMBERS = JournalEntry._MEMBERS + (("delivery", "delivery"), ("outcome", "outcome"), ("delay_ms", "delayMs"),
                                        ("caused_by", "causedBy"), ("rule", "rule"), ("callback_us", "callbackUs"))


ENTRY_CLASSES = {cls.kind: cls for cls in (CallEntry, TriggerEntry, DeliveryEntry)}
# A filter's member given by its Python name: the journal's name.
JOURNAL_NAMES = {attribute: member for cls in ENTRY_CLASSES.values()
                 for attribute, member in cls._MEMBERS + cls._FLAGS if attribute != member}
# The journal's members written only when true: a filter asking for one to be false matches no entry.
FLAGS = frozenset(member for cls in ENTRY_CLASSES.values() for _, member in cls._FLAGS)


def entry_object(entry):
    return ENTRY_CLASSES[entry["kind"]](entry)


# ---- messages ----

def short(value):
    """A value as compact JSON, cut to SHORT_VALUE characters."""
    return cut(json.dumps(value, ensure_ascii=False, separators=(",", ":")))


def cut(text):
    return text if len(text) <= SHORT_VALUE else text[:SHORT_VALUE - 3] + "..."


def entry_line(entry, shorten=False):
    """  #seq kind name data -> code (members): one entry, as messages list them."""
    data = "null" if entry.get("data") is None else entry["data"]
    if shorten:
        data = cut(data)
    extras = [f"{member} {entry[member]}" for member in _LISTED_MEMBERS
              if member in entry and entry[member] != "none"]
    extras = f" ({', '.join(extras)})" if extras else ""
    return f"  #{entry['seq']} {entry['kind']} {entry['name']} {data} -> {entry['code']}{extras}"


def expected_call(name, data):
    return f"{name} (any data)" if data is None else f"{name} with data {short(data)}"


def _difference(difference, entry):
    path, expected = difference["path"], short(difference["expected"])
    if "actual" not in difference:
        return f"    {path}: expected {expected}, absent"
    actual = difference["actual"]
    # Data that is not JSON differs as a whole, with its text as the actual value.
    not_json = " (not JSON)" if path == "data" and isinstance(actual, str) and actual == entry.get("data") else ""
    return f"    {path}: expected {expected}, got {short(actual)}{not_json}"


def near_miss_lines(near_misses, before=None):
    """One line per entry and one per difference. An entry the filter selects, listed because it comes before
    the call `before` (a seq), says so."""
    lines = []
    for near_miss in near_misses:
        entry, differences = near_miss["entry"], near_miss["differences"]
        lines.append(entry_line(entry, shorten=True))
        if not differences:
            lines.append(f"    matches, but comes before #{before}")
        lines += [_difference(difference, entry) for difference in differences[:LISTED_DIFFERENCES]]
        if len(differences) > LISTED_DIFFERENCES:
            more = len(differences) - LISTED_DIFFERENCES
            lines.append(f"    ... {more} more difference{'' if more == 1 else 's'}")
    return lines


def _matched_lines(matching):
    lines = [entry_line(entry, shorten=True) for entry in matching[:LISTED_MATCHES]]
    if len(matching) > LISTED_MATCHES:
        lines.append(f"  ... {len(matching) - LISTED_MATCHES} more")
    return lines


def called_message(name, data, times, matching, near_misses):
    """assert_called's: what was expected, what matched, and the closest entries that did not."""
    expected = expected_call(name, data)
    if times is None:
        if not near_misses:
            return f"expected a call of {expected}: none matched; the journal holds no entries"
        return "\n".join([f"expected a call of {expected}: none matched; the closest entries:",
                          *near_miss_lines(near_misses)])
    lines = [f"expected {times} call{'' if times == 1 else 's'} of {expected}: {len(matching)} matched"
             + (":" if matching else "")]
    lines += _matched_lines(matching)
    others = [near_miss for near_miss in near_misses if near_miss["differences"]]
    if len(matching) < times and others:
        lines += ["the closest entries that do not match:", *near_miss_lines(others)]
    return "\n".join(lines)


def not_called_message(name, data, matching):
    return "\n".join([f"expected no call of {expected_call(name, data)}: {len(matching)} matched:",
                      *_matched_lines(matching)])


def in_order_message(items, found, near_misses):
    """assert_called_in_order's: the items with the call each matched, the one not found after the previous
    one's call, and the entries closest to it."""
    missing = len(found)
    after = found[-1]["seq"] if found else None
    heading = f"expected calls in order; item {missing + 1} of {len(items)} was not found"
    heading += f" after #{after}, the call item {missing} matched:" if found else ":"
    lines = [heading]
    for index, (name, data) in enumerate(items):
        listed = f"  {index + 1}. {expected_call(name, data)}"
        if index < missing:
            listed += f": #{found[index]['seq']}"
        elif index == missing:
            listed += ": not found" + (f" after #{after}" if found else "")
        lines.append(listed)
    if near_misses:
        lines += [f"the closest entries to item {missing + 1}:", *near_miss_lines(near_misses, after)]
    else:
        lines.append("the journal holds no entries")
    return "\n".join(lines)


# ---- snapshots ----

SNAPSHOT_DIRECTORY = "__kest_snapshots__"
# Kept in a file name as they are; every other character is written %XX (its UTF-8 bytes), "%" included, so
# that two names never give one file.
_KEPT = frozenset(string.ascii_letters + string.digits + "-_.[]=,+@")
# Longer file names are cut and end with a hash of the whole: file systems take 255 bytes.
_LONGEST_NAME = 200
_HASH_LENGTH = 16


def file_name(text):
    """`text` as part of a file name, the same every time."""
    kept = "".join(letter if letter in _KEPT else "".join(f"%{byte:02X}" for byte in letter.encode("utf-8"))
                   for letter in text)
    if len(kept) <= _LONGEST_NAME:
        return kept
    digest = hashlib.sha256(text.encode("utf-8")).hexdigest()[:_HASH_LENGTH]
    return f"{kept[:_LONGEST_NAME - _HASH_LENGTH - 1]}-{digest}"


class SnapshotTest:
    """Where one test's snapshots go, __kest_snapshots__/<module>/<test>[.<name>].json beside its module, and
    what the run allows: `update` rewrites a snapshot that differs; `ci` (why the run counts as CI, or None)
    makes a missing snapshot fail instead of being written."""

    def __init__(self, directory, module, test, update=False, ci=None):
        self.directory = pathlib.Path(directory) / SNAPSHOT_DIRECTORY / file_name(module)
        self.test = test
        self.update = update
        self.ci = ci
        self.compared = set()

    def path(self, name):
        suffix = "" if name is None else "." + file_name(name)
        return self.directory / f"{file_name(self.test)}{suffix}.json"

    def check(self, name, current):
        """Compares `current` (the library's bytes) with the stored snapshot `name`; AssertionError with a
        unified diff when they differ."""
        __tracebackhide__ = True  # pylint: disable=unused-variable
        path = self.path(name)
        if path in self.compared:
            raise ValueError(f"this test compared the journal with {path} already: give each snapshot of a test "
                             f"its own name")
        self.compared.add(path)
        try:
            stored = path.read_bytes()
        except FileNotFoundError:
            if self.ci:
                raise AssertionError(f"no snapshot {path}: a CI run ({self.ci}) does not write missing snapshots; "
                                     f"run the test once without, check the file it writes and commit it") from None
            _write(path, current)
            return
        if stored == current:
            return
        if self.update:
            _write(path, current)
            return
        diff = difflib.unified_diff(stored.decode("utf-8", "replace").splitlines(),
                                    current.decode("utf-8", "replace").splitlines(),
                                    f"{path} (stored)", "the journal now", lineterm="")
        raise AssertionError(f"the journal differs from the snapshot {path} (--kest-update-snapshots rewrites "
                             f"it):\n" + "\n".join(diff))


def _write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)
