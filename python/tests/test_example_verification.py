# What the binding layer did, checked: the calls it made, with what and in what order, and its whole journal.
import pytest

ENTER = "RtcEngine_enterChannel"


def test_the_binding_enters_the_channel_it_was_given(kest):
    with kest.engine() as engine:  # the binding layer under test would make these calls
        engine.call("RtcEngine_initialize", {"appId": "demo"})
        engine.call(ENTER, {"channel": "hall", "uid": 7})

    kest.assert_called(ENTER, {"channel": "hall"}, times=1)  # a dict matches data that has its members
    kest.assert_called_in_order(["RtcEngine_initialize", (ENTER, {"uid": 7})])
    kest.assert_not_called("RtcEngine_leaveChannel")
    [entered] = kest.calls(ENTER)
    assert (entered.data, entered.code, entered.mock) == ({"channel": "hall", "uid": 7}, 0, "none")
    kest.assert_journal_snapshot()  # tests/__kest_snapshots__/test_example_verification/<this test>.json

    with pytest.raises(AssertionError) as failed:
        kest.assert_called(ENTER, {"channel": "lobby"})
    assert str(failed.value).splitlines() == [
        'expected a call of RtcEngine_enterChannel with data {"channel":"lobby"}: none matched; the closest entries:',
        f"  #{entered.seq} " + 'call RtcEngine_enterChannel {"channel":"hall","uid":7} -> 0',
        '    data.channel: expected "lobby", got "hall"',
        f"  #{entered.seq - 1} " + 'call RtcEngine_initialize {"appId":"demo"} -> 0',
        '    name: expected "RtcEngine_enterChannel", got "RtcEngine_initialize"',
        '    data.channel: expected "lobby", absent',
    ]
