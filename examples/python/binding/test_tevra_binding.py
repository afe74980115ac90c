"""The binding layer's own tests: it makes its calls itself, through the API engine it was given, and the
harness is used only from the outside (mocks, triggers with chosen arguments, the journal, and deliveries
on the engine's thread)."""

import json
import threading

import pytest

from tevra_binding import TevraError

JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"


def calls(kest):
    """The calls the binding made, as (API, parameters, code)."""
    return [(entry["name"], json.loads(entry["data"]), entry["code"])
            for entry in kest.journal() if entry["kind"] == "call"]


def test_join_sends_the_channel_and_the_handler_hears_the_confirmation(kest, rtc, handler, debug_engine):
    assert rtc.join_channel("lobby", uid=7) == 0
    assert calls(kest) == [
        ("RtcEngine_initialize", {"appId": "demo"}, 0),
        ("RtcEngine_registerEventHandler", {}, 0),
        ("RtcEngine_enterChannel", {"channel": "lobby", "localUid": 7, "token": None}, 0),
    ]
    assert debug_engine.trigger(JOIN, {"channel": "lobby", "uid": 7}) == kest.DELIVERED
    assert handler.received() == [("on_join_channel_success", {"channel": "lobby", "uid": 7, "elapsed": 1})]


def test_a_refused_join_raises_with_the_engines_code_and_a_retry_succeeds(kest, rtc):
    kest.mock_code_once("RtcEngine_enterChannel", -17)
    with pytest.raises(TevraError) as refused:
        rtc.join_channel("lobby")
    assert (refused.value.api, refused.value.code) == ("RtcEngine_enterChannel", -17)
    assert rtc.join_channel("lobby") == 0
    assert kest.pending_once() == 0
    assert [code for api, _, code in calls(kest) if api == "RtcEngine_enterChannel"] == [-17, 0]


def test_remote_users_reach_the_handler_with_the_values_the_test_chose(kest, rtc, handler, debug_engine):
    rtc.join_channel("lobby")
    assert debug_engine.trigger("RtcEngineEventHandler_onUserJoined", {"uid": 42}) == kest.DELIVERED
    assert debug_engine.trigger("RtcEngineEventHandler_onUserOffline", {"uid": 42, "reason": 1}) == kest.DELIVERED
    # A callback the handler does not override is dropped by the binding.
    assert debug_engine.trigger("RtcEngineEventHandler_onError", {"err": 3, "msg": "x"}) == kest.DELIVERED
    assert handler.received() == [("on_user_joined", {"uid": 42, "elapsed": 1}),
                                  ("on_user_offline", {"uid": 42, "reason": 1})]


def test_after_leaving_no_callback_reaches_the_handler(kest, rtc, handler, debug_engine):
    rtc.join_channel("lobby")
    assert rtc.leave_channel() == 0
    assert debug_engine.trigger("RtcEngineEventHandler_onUserJoined", {"uid": 42}) == kest.NO_OBSERVER
    assert handler.received() == []


def test_a_callback_on_the_engines_thread_reaches_the_handler_there(kest, rtc, handler, debug_engine):
    rtc.join_channel("lobby")
    kest.set_delivery_mode(kest.DELIVER_ON_ENGINE_THREAD)
    assert debug_engine.trigger("RtcEngineEventHandler_onUserJoined", {"uid": 5}, delay_ms=20) == kest.QUEUED
    assert handler.calls == []  # nothing runs on the test's thread
    kest.wait_for_deliveries(timeout=5)
    [(callback, arguments, thread)] = handler.calls
    assert (callback, arguments) == ("on_user_joined", {"uid": 5, "elapsed": 1})
    assert thread != threading.get_ident()


def test_a_join_answered_by_rule_then_a_connection_lost_30_s_later_reach_the_handler(kest, rtc, handler):
    # The engine's answer to a join, as a rule: the confirmation with the channel and uid the binding sent,
    # on the engine's thread, and the connection lost 30 s later on the clock the test moves.
    kest.set_delivery_mode(kest.DELIVER_ON_ENGINE_THREAD)
    kest.set_clock("manual")
    kest.add_rule("RtcEngine_enterChannel", emit=[
        {"event": JOIN, "args": {"channel": "{{data.channel}}", "uid": "{{data.localUid}}"}},
        {"event": "RtcEngineEventHandler_onConnectionLost", "delay_ms": 30000}])
    rtc.join_channel("lobby", uid=7)
    kest.wait_for(kind="delivery", name=JOIN)
    assert handler.received() == [("on_join_channel_success", {"channel": "lobby", "uid": 7, "elapsed": 1})]
    assert kest.advance(29999) == 0
    assert kest.advance(1) == 1
    assert handler.received()[1:] == [("on_connection_lost", {})]
    assert threading.get_ident() not in {thread for _, _, thread in handler.calls}


def test_a_handler_that_raises_is_logged_and_the_engine_goes_on(kest, rtc, handler, debug_engine, caplog):
    def broken(uid, elapsed):
        raise KeyError(uid)

    handler.on_user_joined = broken
    assert debug_engine.trigger("RtcEngineEventHandler_onUserJoined", {"uid": 9}) == kest.DELIVERED
    assert [record.getMessage() for record in caplog.records if record.name == "tevra_binding"] == [
        "exception: 9"]
    assert debug_engine.trigger("RtcEngineEventHandler_onUserOffline", {"uid": 9}) == kest.DELIVERED
    assert handler.received() == [("on_user_offline", {"uid": 9, "reason": 0})]


def test_release_stops_every_callback(kest, rtc, handler, debug_engine):
    rtc.release()
    assert debug_engine.trigger(JOIN) == kest.DELIVERED  # delivered by the engine, dropped by the released binding
    assert handler.received() == []
