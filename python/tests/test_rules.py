"""Rules: answers chosen by the call's data ahead of the mocks, callbacks a call causes, and what is refused."""

import logging

import pytest

from kest import FAILED, UnknownEventError

INIT = "RtcEngine_initialize"
ENTER = "RtcEngine_enterChannel"
QUERY = "RtcEngine_queryHardwareEncoderAvailable"
JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"
LOST = "RtcEngineEventHandler_onConnectionLost"
STANDING = '{"result":"standing"}'
ENTERED = '{"result":0}'


def error_records(caplog):
    return [record.getMessage() for record in caplog.records if record.levelno >= logging.ERROR]


def test_a_parameter_matched_rule_and_one_shot_mocks_on_one_api(kest):
    kest.mock_result(ENTER, STANDING)
    kest.mock_code_once(ENTER, 7)
    lobby = kest.add_rule(ENTER, when={"channel": "lobby"}, code=-5)
    once = kest.add_rule(ENTER, when={"channel": "lobby", "localUid": 1.0}, result='{"result":3}', times=1)
    hall = kest.add_rule(ENTER, when={"channel": "hall"}, emit=[{"event": LOST}])
    # Each call in turn: (its data, code, result, the journal's "mock" and "rule", one-shot mocks left).
    calls = [
        ({"channel": "lobby", "localUid": 1}, 0, '{"result":3}', "rule", once, 1),  # the newest that matches
        ({"channel": "lobby", "localUid": 1}, -5, ENTERED, "rule", lobby, 1),  # that one is spent
        ({"channel": "hall"}, 7, ENTERED, "codeOnce", hall, 0),  # it only emits: the mocks apply
        ({"channel": "hall"}, 0, STANDING, "result", hall, 0),
        ({"channel": "attic"}, 0, STANDING, "result", None, 0),  # no rule matches
        ("not json", FAILED, "", "none", None, 0),  # the real call failed: nothing applies
    ]
    with kest.engine() as engine:
        engine.call(INIT)
        for data, code, result, mock, rule, pending in calls:
            assert engine.call(ENTER, data) == (code, result), data
            [entry] = [entry for entry in kest.journal() if entry["kind"] == "call"][-1:]
            assert (entry["mock"], entry.get("rule"), kest.pending_once(ENTER)) == (
                mock, rule and rule.id, pending), data

    assert kest.rules() == [lobby, once, hall]
    assert [(rule.hits, rule.remaining) for rule in kest.rules()] == [(1, None), (1, 0), (2, None)]
    assert lobby.rule == {"api": ENTER, "when": {"channel": "lobby"}, "code": -5}
    assert [entry["name"] for entry in kest.journal() if entry["kind"] == "trigger"] == [LOST, LOST]


def test_emits_are_journaled_as_caused_by_the_call_and_a_missing_template_path_refuses_only_its_own(kest,
                                                                                                     caplog):
    received = []
    kest.on_event(lambda event, data: received.append((event, data)))
    rule = kest.add_rule(ENTER, emit=[
        {"event": JOIN, "args": {"channel": "{{data.channel}}", "uid": "{{data.localUid}}"}},
        {"event": JOIN, "args": {"channel": "{{data.token.0}}"}},
        {"event": LOST, "args": None, "delay_ms": None},  # None: not given
    ])
    with kest.engine() as engine:
        engine.call(INIT)
        assert engine.call(ENTER, {"channel": "lobby", "localUid": 42, "token": "t"}).code == 0

    assert received == [(JOIN, {"channel": "lobby", "uid": 42, "elapsed": 1}), (LOST, {})]
    call, *emitted = kest.journal()[-4:]
    assert (call["kind"], call["rule"]) == ("call", rule.id)
    assert [(entry["name"], entry["code"], entry["causedBy"], entry["rule"]) for entry in emitted] == [
        (JOIN, 0, call["seq"], rule.id), (JOIN, FAILED, call["seq"], rule.id), (LOST, 0, call["seq"], rule.id)]
    assert error_records(caplog) == [
        f"exception: rule {rule.id}: emit '{JOIN}': the call's data has no 'token.0' for the template "
        "'{{data.token.0}}'"]


def test_rules_are_listed_removed_and_cleared_with_ids_never_reused(kest):
    first = kest.add_rule(QUERY, code=1)
    second = kest.add_rule(QUERY, code=2, times=2)
    assert kest.rules() == [first, second] and second.remaining == 2
    with kest.engine() as engine:
        assert engine.call(QUERY).code == 2
        second.remove()
        assert engine.call(QUERY).code == 1
        for gone in (second.remove, lambda: second.hits):
            with pytest.raises(ValueError, match=f"rule {second.id} \\({QUERY}\\) is not listed"):
                gone()
        kest.clear_rules()
        assert kest.rules() == [] and engine.call(QUERY).code == 0
    assert kest.add_rule(QUERY, code=3).id > second.id


def test_a_rules_result_longer_than_the_stand_ins_fits_the_calls_buffer(kest):
    # The library copies a rule's result unbounded, as it does a mock's: the package's buffer must hold it.
    long_result = '{"result":"' + "x" * 500 + '"}'
    kest.add_rule(QUERY, result=long_result)
    with kest.engine() as engine:
        assert engine.call(QUERY) == (0, long_result)


# (what, add_rule's arguments, the error, words its message has, who refuses: the package before the library
# is called, or the library, whose record is the message)
REFUSED_RULES = [
    ("api type", dict(api=7, code=1), TypeError, "API name must be a str", "package"),
    ("api NUL", dict(api="a\0b", code=1), ValueError, "API name must not contain a NUL", "package"),
    ("when NUL", dict(when={"channel": "a\0"}, code=1), ValueError, f"{ENTER}: when.channel: .*NUL", "package"),
    ("when NaN", dict(when={"uids": [float("nan")]}, code=1), ValueError, r"when.uids\[0\]: nan is not", "package"),
    ("when text", dict(when='{"channel":"lobby"}', code=1), TypeError,
     "when is matched against the call's data parsed: .*not a JSON text", "package"),
    ("when set", dict(when={"ids": {1}}, code=1), TypeError, "when.ids: a set has no JSON form", "package"),
    ("code type", dict(code="1"), TypeError, "code must be an int", "package"),
    ("code range", dict(code=2**31), ValueError, "code must be within", "package"),
    ("times zero", dict(code=1, times=0), ValueError, "times must be within 1..", "package"),
    ("times bool", dict(code=1, times=True), TypeError, "times must be an int", "package"),
    ("result bytes", dict(result=b"{}"), TypeError, "a rule's result must be a str", "package"),
    ("result NUL", dict(result="a\0b"), ValueError, "a rule's result must not contain a NUL", "package"),
    ("emit dict", dict(emit={"event": LOST}), TypeError, "emit must be a list of dicts", "package"),
    ("emit item", dict(emit=[LOST]), TypeError, r"emit\[0\] must be a dict", "package"),
    ("emit key", dict(emit=[{"event": LOST}, {"event": LOST, "delayMs": 5}]), ValueError,
     r"emit\[1\]: unknown key 'delayMs' \(did you mean 'delay_ms'\?\); the keys are event, args, delay_ms",
     "package"),
    ("emit no event", dict(emit=[{"args": {}}]), ValueError, r"emit\[0\] names no 'event'", "package"),
    ("emit event", dict(emit=[{"event": "RtcEngineEventHandler_onJoinChanelSuccess"}]), UnknownEventError,
     f"did you mean '{JOIN}'", "package"),
    ("emit args", dict(emit=[{"event": JOIN, "args": [7]}]), TypeError, r"emit\[0\]: args must be a dict",
     "package"),
    ("emit args inf", dict(emit=[{"event": JOIN, "args": {"elapsed": float("inf")}}]), ValueError,
     rf"emit\[0\]: {JOIN}: elapsed: inf is not a JSON number", "package"),
    ("emit delay", dict(emit=[{"event": LOST, "delay_ms": -1}]), ValueError, r"emit\[0\]: delay_ms must be within 0",
     "package"),
    ("nothing to do", dict(times=1), ValueError, "needs at least one of 'code', 'result', 'emit'", "library"),
    ("empty emit", dict(emit=[]), ValueError, "'emit' must be a non-empty array", "library"),
    ("refused argument", dict(emit=[{"event": JOIN, "args": {"uid": -1}}]), ValueError,
     rf"'emit\[0\]': {JOIN}: uid: expected an integer in 0..4294967295, got -1", "library"),
    ("template nowhere", dict(emit=[{"event": JOIN, "args": {"user": "{{data.localUid}}"}}]), ValueError,
     "the template '{{data.localUid}}' stands at 'args.user', which names no parameter", "library"),
]


@pytest.mark.parametrize("arguments, error, words, refuser", [case[1:] for case in REFUSED_RULES],
                         ids=[case[0] for case in REFUSED_RULES])
def test_a_refused_rule_says_what_is_wrong_and_changes_nothing(kest, caplog, arguments, error, words, refuser):
    kept = kest.add_rule(ENTER, code=1)
    caplog.clear()
    with pytest.raises(error, match=words) as refused:
        kest.add_rule(**{"api": ENTER, **arguments})
    # The library's refusal is its one record, as it wrote it; the package's reaches no library function.
    assert error_records(caplog) == ([f"exception: {refused.value}"] if refuser == "library" else [])
    assert kest.rules() == [kept] and kest.journal() == []


def test_a_refusal_with_the_librarys_records_turned_off_still_raises(kest):
    kest.set_log_level("off")
    with pytest.raises(ValueError, match=r"the library refused the rule \(-2\)"):
        kest.add_rule(ENTER, emit=[])
    assert kest.rules() == []
