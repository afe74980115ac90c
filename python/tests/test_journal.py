"""The journal read back as Python objects after a mix of calls, triggers and every mock kind."""

from kest import DELIVERED, FAILED, NO_OBSERVER

INIT = "RtcEngine_initialize"
ENTER = "RtcEngine_enterChannel"
QUERY = "RtcEngine_queryHardwareEncoderAvailable"
JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"


def call(name, data, code, real_code, mock):
    return {"kind": "call", "name": name, "data": data, "code": code, "realCode": real_code, "mock": mock,
            "bufferCount": 0}


def trigger(name, data, code):
    return {"kind": "trigger", "name": name, "data": data, "code": code}


def test_the_journal_after_a_mix_of_calls_triggers_and_mocks(kest):
    with kest.engine() as first, kest.engine() as second, kest.fake_engine() as fake:
        assert first.trigger(JOIN) == NO_OBSERVER
        first.call(INIT, {"appId": "journal"})
        kest.mock_result(QUERY, '{"result":false}')
        kest.mock_code(ENTER, -17)
        kest.mock_result_once(ENTER, '{"result":"once"}')
        kest.mock_code_once(QUERY, 9)
        second.call(ENTER, {"channel": "lobby"})
        second.call(ENTER, {"channel": "lobby"})
        first.call(QUERY)
        first.call(QUERY, None)
        first.call(ENTER, "{")
        assert second.trigger(JOIN) == DELIVERED
        assert first.trigger(JOIN, "{") == FAILED
        assert fake.trigger(JOIN) == NO_OBSERVER
        fake.call(INIT)  # through the stand-in only: not journaled

    entries = kest.journal()
    sequence = [entry.pop("seq") for entry in entries]
    assert sequence == sorted(set(sequence))
    engines = [entry.pop("engine", None) for entry in entries]
    fakes = [entry.pop("fakeEngine", None) for entry in entries]
    # How long a callback ran: on the one trigger whose callback ran, in whole microseconds.
    timed = [entry.pop("callbackUs", None) for entry in entries]
    assert [us is not None for us in timed] == [False] * 7 + [True, False, False] and timed[7] >= 0
    one, two = engines[0], engines[2]
    assert 0 < one < two
    assert engines == [one, one, two, two, one, one, one, two, one, None]
    assert fakes[:-1] == [None] * 9 and fakes[-1] > 0
    assert entries == [
        trigger(JOIN, "{}", NO_OBSERVER),
        call(INIT, '{"appId":"journal"}', 0, 0, "none"),
        call(ENTER, '{"channel":"lobby"}', 0, 0, "resultOnce"),
        call(ENTER, '{"channel":"lobby"}', -17, 0, "code"),
        call(QUERY, "{}", 9, 0, "codeOnce"),
        # A null data stays null; the stand-in answers it as it answers malformed JSON.
        call(QUERY, None, -2, -2, "none"),
        call(ENTER, "{", -2, -2, "none"),
        trigger(JOIN, "{}", DELIVERED),
        trigger(JOIN, "{", FAILED),
        trigger(JOIN, "{}", NO_OBSERVER),
    ]


def test_clear_and_limit(kest):
    with kest.engine() as engine:
        engine.call(QUERY)
        last = kest.journal()[-1]["seq"]
        kest.journal_clear()
        assert kest.journal() == [] and kest.journal_size() == 0

        kest.journal_limit(2)
        for channel in ("a", "b", "c"):
            engine.call(ENTER, {"channel": channel})
        entries = kest.journal()
        # Oldest dropped first and counted; numbers go on after a clear.
        assert [entry["data"] for entry in entries] == ['{"channel":"b"}', '{"channel":"c"}']
        assert kest.journal_dropped() == 1
        assert entries[0]["seq"] > last + 1

        kest.journal_limit(0)
        engine.call(QUERY)
        assert kest.journal_size() == 0
