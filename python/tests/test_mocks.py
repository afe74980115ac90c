"""Mocks as a binding layer's test sees them through a debug engine."""

import pytest

API = "RtcEngine_enterChannel"
REAL = (0, '{"result":0}')


def test_one_shot_mocks_are_used_in_order_then_the_standing_mock_applies(kest):
    with kest.engine() as engine:
        kest.mock_result(API, '{"result":"standing"}')
        kest.mock_code_once(API, -17)
        kest.mock_result_once(API, '{"result":"retry"}')
        assert kest.pending_once(API) == 2 and kest.pending_once() == 2

        # A failing real call takes nothing from the queue.
        assert engine.call(API, "{").code == -2
        assert kest.pending_once(API) == 2

        # The code mock keeps the real result; the result mock keeps the real code.
        assert engine.call(API) == (-17, '{"result":0}')
        assert engine.call(API) == (0, '{"result":"retry"}')
        assert kest.pending_once(API) == 0
        assert engine.call(API) == (0, '{"result":"standing"}')
        assert engine.call(API) == (0, '{"result":"standing"}')
    mocks = [entry["mock"] for entry in kest.journal()]
    assert mocks == ["none", "codeOnce", "resultOnce", "result", "result"]


def test_each_standing_mock_replaces_the_one_before(kest):
    with kest.engine() as engine:
        kest.mock_code(API, -3)
        kest.mock_result(API, '{"result":"text"}')
        assert engine.call(API) == (0, '{"result":"text"}')
        kest.mock_code(API, 7)
        assert engine.call(API) == (7, '{"result":0}')


OTHER = "RtcEngine_queryHardwareEncoderAvailable"


# (how, the other API's code afterwards: clear_mock touches only its own API)
@pytest.mark.parametrize("clear, other_code", [
    (lambda kest: kest.clear_mock(API), 5),
    (lambda kest: kest.clear_mocks(), 0),
    (lambda kest: kest.reset(), 0),
], ids=["clear_mock", "clear_mocks", "reset"])
def test_clearing_removes_standing_and_queued_mocks(kest, clear, other_code):
    kest.mock_code(API, -17)
    kest.mock_code_once(API, -18)
    kest.mock_code(OTHER, 5)
    clear(kest)
    assert kest.pending_once(API) == 0
    with kest.engine() as engine:
        assert engine.call(API) == REAL
        assert engine.call(OTHER).code == other_code


def test_a_result_longer_than_the_stand_in_writes_comes_back_whole(kest):
    # The library copies a mocked result unbounded: the call's buffer must grow with it.
    long_text = '{"result":"' + "x" * 1000 + '"}'
    kest.mock_result_once(API, long_text)
    kest.mock_result_once(API, long_text)
    with kest.engine() as engine:
        assert engine.call(API) == (0, long_text)
        # Asking for a smaller buffer still gets one that holds it.
        assert engine.call(API, capacity=8) == (0, long_text)
        assert engine.call(API) == REAL


def test_bytes_are_mocked_exactly_and_the_real_result_shows_beyond_them(kest):
    kest.mock_result(API, b'{"result":7')
    with kest.engine() as engine:
        # No NUL mocked: the stand-in's closing brace and NUL remain after the mocked bytes.
        assert engine.call(API) == (0, '{"result":7}')
        # Bytes may hold NULs: they are copied whole, and the caller reads up to the first.
        kest.mock_result_once(API, b'{"result":1}\0{"result":2}')
        assert engine.call(API) == (0, '{"result":1}')
