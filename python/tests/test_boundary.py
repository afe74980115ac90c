"""Wrong types and values stop at the package's boundary, with nothing reaching the library."""

import pytest

API = "RtcEngine_enterChannel"


# (what, a call that must raise, the error, words its message has)
CASES = [
    ("call name", lambda kest, engine: engine.call(b"RtcEngine_initialize"), TypeError, "API name must be"),
    ("call name None", lambda kest, engine: engine.call(None), TypeError, "API name must be a str"),
    ("trigger name", lambda kest, engine: engine.trigger(42), TypeError, "event name must be a str"),
    ("data", lambda kest, engine: engine.call(API, 3), TypeError, "data must be"),
    ("mock name", lambda kest, engine: kest.mock_code(1, 0), TypeError, "API name"),
    ("result name", lambda kest, engine: kest.mock_result(["x"], "x"), TypeError, "API name"),
    ("once name", lambda kest, engine: kest.mock_code_once(None, 0), TypeError, "API name"),
    ("clear name", lambda kest, engine: kest.clear_mock(None), TypeError, "API name"),
    ("pending name", lambda kest, engine: kest.pending_once(5), TypeError, "API name"),
    ("result type", lambda kest, engine: kest.mock_result(API, 5), TypeError, "str or bytes"),
    ("code type", lambda kest, engine: kest.mock_code(API, "-17"), TypeError, "code must be an int"),
    ("code bool", lambda kest, engine: kest.mock_code_once(API, True), TypeError, "code must be an int"),
    ("code range", lambda kest, engine: kest.mock_code(API, 2**31), ValueError, "2147483647"),
    ("inner NUL", lambda kest, engine: kest.mock_code(API + "\0x", 1), ValueError, "NUL"),
    ("data NUL", lambda kest, engine: engine.call(API, "{}\0"), ValueError, "NUL"),
    ("result NUL", lambda kest, engine: kest.mock_result(API, "a\0b"), ValueError, "mocked result .*NUL"),
    ("once result NUL", lambda kest, engine: kest.mock_result_once(API, "\0"), ValueError, "mocked result"),
    ("limit", lambda kest, engine: kest.journal_limit(-1), ValueError, "journal limit"),
    ("capacity", lambda kest, engine: engine.call(API, capacity=0), ValueError, "capacity"),
    ("listener", lambda kest, engine: kest.on_event("print"), TypeError, "callable"),
]


@pytest.mark.parametrize("bad, error, words", [case[1:] for case in CASES], ids=[case[0] for case in CASES])
def test_bad_arguments_raise_before_the_library(kest, bad, error, words):
    with kest.engine() as engine:
        with pytest.raises(error, match=words):
            bad(kest, engine)
        # Nothing was recorded: no call or trigger, no queued mock, no standing mock on the API.
        assert kest.journal() == [] and kest.pending_once() == 0
        assert engine.call(API) == (0, '{"result":0}')


def test_a_closed_engine_refuses_calls(kest):
    engine = kest.engine()
    engine.close()
    engine.close()
    for use in (lambda: engine.call(API), lambda: engine.trigger("MetadataObserver_getMaxMetadataSize")):
        with pytest.raises(ValueError, match="closed"):
            use()
    assert kest.journal() == []
