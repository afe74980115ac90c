"""Checking what the binding layer did: journal entries as objects the library selected, assertions whose
messages name the closest entries and every path where each differs, and journal snapshots beside the test."""

import json
import re

import pytest

import kest as package

INIT = "RtcEngine_initialize"
ENTER = "RtcEngine_enterChannel"
LEAVE = "RtcEngine_leaveChannel"
JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"


@pytest.fixture
def engine(kest):
    with kest.engine() as engine:
        engine.call(INIT, {"appId": "demo"})
        yield engine


@pytest.fixture
def journal(kest, engine):
    """#1 initialize, #2 a call with other data, #3 a misspelt API, #4 data that is not JSON, #5 leave."""
    engine.call(ENTER, {"channel": "hall", "uid": 3})
    engine.call("RtcEngine_enterChanel", {"channel": "lobby"})
    engine.call(ENTER, "{")
    engine.call(LEAVE)


def numbered(kest, message):
    """The message with each entry's seq (which goes on across tests) as its position in the journal."""
    position = {entry["seq"]: index for index, entry in enumerate(kest.journal(), 1)}
    return re.sub(r"#(\d+)", lambda found: f"#{position[int(found[1])]}", message)


def test_entries_are_objects_of_what_the_library_selected(kest, engine):
    kest.mock_code_once(ENTER, -17)
    engine.call(ENTER, {"channel": "lobby"})
    engine.call(ENTER, "{")
    engine.call(ENTER, None)
    kest.set_delivery_mode(kest.DELIVER_ON_ENGINE_THREAD)
    rule = kest.add_rule(ENTER, when={"channel": "hall"}, emit=[{"event": JOIN, "args": {"uid": 5}, "delay_ms": 1}])
    engine.call(ENTER, {"channel": "hall"})
    kest.wait_for_deliveries()

    failed, malformed, null, hall = kest.calls(ENTER)
    assert isinstance(failed, kest.CallEntry) and failed.entry == kest.journal()[1]
    assert (failed.name, failed.data, failed.code, failed.real_code, failed.mock, failed.rule, failed.engine) == (
        ENTER, {"channel": "lobby"}, -17, 0, "codeOnce", None, kest.journal()[0]["engine"])
    assert (malformed.data, null.data, hall.rule) == ("{", None, rule.id)  # the text when not JSON; None for null
    [emitted] = kest.triggers(JOIN)
    assert (emitted.caused_by, emitted.rule, emitted.delay_ms, emitted.arguments, emitted.data) == (
        hall.seq, rule.id, 1, True, {"uid": 5})
    [delivered] = kest.deliveries(JOIN, outcome="delivered")
    assert (delivered.delivery, delivered.outcome, delivered.kind) == (emitted.delivery, "delivered", "delivery")
    with pytest.raises(AttributeError):
        failed.outcome  # pylint: disable=pointless-statement

    # Members by their Python names or the journal's; data as wait_for matches it (numbers by value).
    assert kest.calls(ENTER, real_code=0, code=-17) == [failed] == kest.calls(realCode=0, code=-17)
    assert kest.calls(data={"channel": "hall"}) == [hall] and kest.calls(data={"uid": 5.0}) == []
    assert kest.triggers(JOIN, {"uid": 5.0}, caused_by=hall.seq) == [emitted]
    assert kest.calls(JOIN) == [] and kest.deliveries(outcome="dropped") == []


# (case, the failing assertion over the journal fixture's entries, the message it gives)
FAILING = [
    ("a wrong parameter", lambda kest: kest.assert_called(ENTER, {"channel": "lobby"}), """\
expected a call of RtcEngine_enterChannel with data {"channel":"lobby"}: none matched; the closest entries:
  #2 call RtcEngine_enterChannel {"channel":"hall","uid":3} -> 0
    data.channel: expected "lobby", got "hall"
  #4 call RtcEngine_enterChannel { -> -2
    data: expected {"channel":"lobby"}, got "{" (not JSON)
  #3 call RtcEngine_enterChanel {"channel":"lobby"} -> -4
    name: expected "RtcEngine_enterChannel", got "RtcEngine_enterChanel\""""),
    ("a member the call lacks", lambda kest: kest.assert_called(ENTER, {"channel": "hall", "role": 1}), """\
expected a call of RtcEngine_enterChannel with data {"channel":"hall","role":1}: none matched; the closest entries:
  #2 call RtcEngine_enterChannel {"channel":"hall","uid":3} -> 0
    data.role: expected 1, absent
  #4 call RtcEngine_enterChannel { -> -2
    data: expected {"channel":"hall","role":1}, got "{" (not JSON)
  #3 call RtcEngine_enterChanel {"channel":"lobby"} -> -4
    name: expected "RtcEngine_enterChannel", got "RtcEngine_enterChanel"
    data.channel: expected "hall", got "lobby"
    data.role: expected 1, absent"""),
    ("many differences", lambda kest: kest.assert_called(LEAVE, {"a": 1, "b": 2, "c": 3, "d": 4, "e": 5, "f": 6}), """\
expected a call of RtcEngine_leaveChannel with data {"a":1,"b":2,"c":3,"d":4,"e":5,"f":6}: none matched; the closest entries:
  #5 call RtcEngine_leaveChannel {} -> -4
    data.a: expected 1, absent
    data.b: expected 2, absent
    data.c: expected 3, absent
    data.d: expected 4, absent
    data.e: expected 5, absent
    ... 1 more difference
  #4 call RtcEngine_enterChannel { -> -2
    name: expected "RtcEngine_leaveChannel", got "RtcEngine_enterChannel"
    data: expected {"a":1,"b":2,"c":3,"d":4,"e":5,"f":6}, got "{" (not JSON)
  #2 call RtcEngine_enterChannel {"channel":"hall","uid":3} -> 0
    name: expected "RtcEngine_leaveChannel", got "RtcEngine_enterChannel"
    data.a: expected 1, absent
    data.b: expected 2, absent
    data.c: expected 3, absent
    data.d: expected 4, absent
    ... 2 more differences"""),
    ("long values", lambda kest: kest.assert_called(ENTER, {"channel": "c" * 80}), """\
expected a call of RtcEngine_enterChannel with data {"channel":"ccccccccccccccccccccccccccccccccccccccccccccc...: none matched; the closest entries:
  #2 call RtcEngine_enterChannel {"channel":"hall","uid":3} -> 0
    data.channel: expected "cccccccccccccccccccccccccccccccccccccccccccccccccccccccc..., got "hall"
  #4 call RtcEngine_enterChannel { -> -2
    data: expected {"channel":"ccccccccccccccccccccccccccccccccccccccccccccc..., got "{" (not JSON)
  #3 call RtcEngine_enterChanel {"channel":"lobby"} -> -4
    name: expected "RtcEngine_enterChannel", got "RtcEngine_enterChanel"
    data.channel: expected "cccccccccccccccccccccccccccccccccccccccccccccccccccccccc..., got "lobby\""""),
    ("fewer times", lambda kest: kest.assert_called(ENTER, times=3), """\
expected 3 calls of RtcEngine_enterChannel (any data): 2 matched:
  #2 call RtcEngine_enterChannel {"channel":"hall","uid":3} -> 0
  #4 call RtcEngine_enterChannel { -> -2
the closest entries that do not match:
  #3 call RtcEngine_enterChanel {"channel":"lobby"} -> -4
    name: expected "RtcEngine_enterChannel", got "RtcEngine_enterChanel\""""),
    ("more times", lambda kest: kest.assert_called(ENTER, {"uid": 3}, times=0), """\
expected 0 calls of RtcEngine_enterChannel with data {"uid":3}: 1 matched:
  #2 call RtcEngine_enterChannel {"channel":"hall","uid":3} -> 0"""),
    ("called after all", lambda kest: kest.assert_not_called(ENTER), """\
expected no call of RtcEngine_enterChannel (any data): 2 matched:
  #2 call RtcEngine_enterChannel {"channel":"hall","uid":3} -> 0
  #4 call RtcEngine_enterChannel { -> -2"""),
    ("out of order", lambda kest: kest.assert_called_in_order([INIT, (ENTER, {"uid": 3}), INIT, LEAVE]), """\
expected calls in order; item 3 of 4 was not found after #2, the call item 2 matched:
  1. RtcEngine_initialize (any data): #1
  2. RtcEngine_enterChannel with data {"uid":3}: #2
  3. RtcEngine_initialize (any data): not found after #2
  4. RtcEngine_leaveChannel (any data)
the closest entries to item 3:
  #1 call RtcEngine_initialize {"appId":"demo"} -> 0
    matches, but comes before #2
  #3 call RtcEngine_enterChanel {"channel":"lobby"} -> -4
    name: expected "RtcEngine_initialize", got "RtcEngine_enterChanel"
  #2 call RtcEngine_enterChannel {"channel":"hall","uid":3} -> 0
    name: expected "RtcEngine_initialize", got "RtcEngine_enterChannel\""""),
    ("the first in order missing", lambda kest: kest.assert_called_in_order([("RtcEngine_release", {"force": True}),
                                                                               INIT]), """\
expected calls in order; item 1 of 2 was not found:
  1. RtcEngine_release with data {"force":true}: not found
  2. RtcEngine_initialize (any data)
the closest entries to item 1:
  #1 call RtcEngine_initialize {"appId":"demo"} -> 0
    name: expected "RtcEngine_release", got "RtcEngine_initialize"
    data.force: expected true, absent
  #3 call RtcEngine_enterChanel {"channel":"lobby"} -> -4
    name: expected "RtcEngine_release", got "RtcEngine_enterChanel"
    data.force: expected true, absent
  #5 call RtcEngine_leaveChannel {} -> -4
    name: expected "RtcEngine_release", got "RtcEngine_leaveChannel"
    data.force: expected true, absent"""),
    ("an empty journal", lambda kest: (kest.journal_clear(), kest.assert_called(ENTER)),
     "expected a call of RtcEngine_enterChannel (any data): none matched; the journal holds no entries"),
]


@pytest.mark.parametrize("fails, message", [case[1:] for case in FAILING], ids=[case[0] for case in FAILING])
def test_a_failed_assertion_names_the_closest_entries_and_where_they_differ(kest, journal, fails, message):
    with pytest.raises(AssertionError) as failed:
        fails(kest)
    assert numbered(kest, str(failed.value)) == message


def test_passing_assertions_return_the_calls_they_matched(kest, engine):
    engine.call(ENTER, {"channel": "lobby", "uid": 1})
    engine.call(LEAVE)
    engine.call(ENTER, {"channel": "hall"})
    engine.call(LEAVE)

    assert [call.data["channel"] for call in kest.assert_called(ENTER)] == ["lobby", "hall"]
    [lobby] = kest.assert_called(ENTER, {"uid": 1.0}, times=1)
    assert kest.assert_called(ENTER, {"channel": "attic"}, times=0) == []
    assert kest.assert_not_called(ENTER, {"channel": "attic"}) is None
    kest.assert_not_called("RtcEngine_release")
    # A subsequence, each item matched after the previous one's call: the later LEAVE, not the first.
    found = kest.assert_called_in_order([INIT, (ENTER, {"channel": "hall"}), [LEAVE, None]])
    assert [call.seq for call in found] == [kest.journal()[0]["seq"], lobby.seq + 2, lobby.seq + 3]
    assert kest.assert_called_in_order([ENTER, ENTER]) == kest.calls(ENTER)
    with pytest.raises(AssertionError, match="item 3 of 3 was not found after"):
        kest.assert_called_in_order([ENTER, ENTER, ENTER])


# (case, a call with a bad argument, the error, words its message has)
REFUSED = [
    ("name missing", lambda kest: kest.assert_called(None), TypeError, "name must be a str, not NoneType"),
    ("data as JSON text", lambda kest: kest.assert_called(ENTER, '{"channel":"lobby"}'), TypeError,
     "data is matched against the entry's data parsed: give the value it must match"),
    ("times negative", lambda kest: kest.assert_called(ENTER, times=-1), ValueError, "times must be within 0.."),
    ("times bool", lambda kest: kest.assert_called(ENTER, times=True), TypeError, "times must be an int"),
    ("data NaN", lambda kest: kest.assert_not_called(ENTER, {"x": float("nan")}), ValueError,
     "assert_not_called: data.x: nan is not a JSON number"),
    ("order empty", lambda kest: kest.assert_called_in_order([]), ValueError, "must name at least one call"),
    ("order text", lambda kest: kest.assert_called_in_order(INIT), TypeError,
     "must be a list of API names or \\(name, data\\) pairs, not str"),
    ("order item", lambda kest: kest.assert_called_in_order([INIT, (ENTER,)]), TypeError,
     "item 2 of the calls in order must be an API name or a \\(name, data\\) pair, "
     "not \\('RtcEngine_enterChannel',\\)"),
    ("order name", lambda kest: kest.assert_called_in_order([(7, None)]), TypeError,
     "item 1: the API name must be a str"),
    ("kind", lambda kest: kest.calls(kind="trigger"), TypeError, "calls\\(\\) selects call entries and takes no kind"),
    ("member twice", lambda kest: kest.calls(real_code=0, realCode=0), TypeError,
     "calls: real_code and realCode name one member, realCode: give it once"),
    ("unknown member", lambda kest: kest.deliveries(outcom="delivered"), ValueError,
     "journal filter: no entry has a member 'outcom' \\(members: seq, kind,"),
    ("trigger data text", lambda kest: kest.triggers(JOIN, "{}"), TypeError, "not a JSON text"),
    ("snapshot name empty", lambda kest: kest.assert_journal_snapshot(""), ValueError,
     "a snapshot name must not be empty"),
    ("snapshot name type", lambda kest: kest.assert_journal_snapshot(1), TypeError, "snapshot name must be a str"),
]


@pytest.mark.parametrize("bad, error, words", [case[1:] for case in REFUSED], ids=[case[0] for case in REFUSED])
def test_bad_arguments_are_refused_naming_what_is_wrong(kest, engine, bad, error, words):
    with pytest.raises(error, match=words):
        bad(kest)


def test_a_snapshot_needs_the_test_the_fixture_knows():
    with pytest.raises(RuntimeError, match="for a test using the kest fixture, which knows the test"):
        package.load().assert_journal_snapshot()


def test_snapshot_file_names_are_the_same_every_time_and_never_shared():
    test = package._checks.SnapshotTest("/t", "test_mod", "TestA.test_b[a/b: c%]")  # pylint: disable=protected-access
    assert str(test.path(None)) == "/t/__kest_snapshots__/test_mod/TestA.test_b[a%2Fb%3A%20c%25].json"
    assert test.path("after leave").name == "TestA.test_b[a%2Fb%3A%20c%25].after%20leave.json"
    assert test.path("é").name.endswith(".%C3%A9.json")
    long_names = [package._checks.file_name("x" * 300 + end) for end in "ab"]  # pylint: disable=protected-access
    assert len(long_names[0]) == 200 and long_names[0] != long_names[1]
    assert long_names[0] == package._checks.file_name("x" * 300 + "a")  # pylint: disable=protected-access
