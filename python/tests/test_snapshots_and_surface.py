"""The plugin's journal snapshots and its surface counts, each in pytest runs of their own (a fresh process:
the library is process-wide, and these runs' fixtures must not reset this one's)."""

import json
import types

import pytest

from kest.pytest_plugin import SURFACE_OUTPUT, _Run, add_surfaces, surface_line

INIT = "RtcEngine_initialize"
ENTER = "RtcEngine_enterChannel"
JOIN = "RtcEngineEventHandler_onJoinChannelSuccess"
LOST = "RtcEngineEventHandler_onConnectionLost"

SNAPSHOT_TESTS = """
import pytest

CHANNEL = "lobby"


def test_before(kest):  # its entries and engine go before the next test: they change nothing of its snapshots
    with kest.engine() as engine, kest.engine() as other:
        other.call("RtcEngine_initialize")


@pytest.mark.parametrize("who", ["a/b: c"])
def test_join(kest, who):
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize", {"appId": who})
        engine.call("RtcEngine_enterChannel", {"channel": CHANNEL})
        kest.assert_journal_snapshot()
        engine.call("RtcEngine_leaveChannel")
    kest.assert_journal_snapshot("left")
    with pytest.raises(ValueError, match="compared the journal with .*left.json already"):
        kest.assert_journal_snapshot("left")
"""
SNAPSHOTS = ["test_join[a%2Fb%3A%20c].json", "test_join[a%2Fb%3A%20c].left.json"]


def snapshots(pytester):
    folder = pytester.path / "__kest_snapshots__/test_snapshots"
    return {path.name: path.read_bytes() for path in sorted(folder.iterdir())} if folder.exists() else {}


def test_a_snapshot_is_written_compared_and_updated(pytester, run):
    pytester.makepyfile(test_snapshots=SNAPSHOT_TESTS)
    run().assert_outcomes(passed=2)
    written = snapshots(pytester)
    assert list(written) == SNAPSHOTS
    first = json.loads(written[SNAPSHOTS[0]])
    # Numbered from 1 whatever ran before, data parsed: the library's bytes as they are.
    assert first == {"entries": [
        {"seq": 1, "kind": "call", "engine": 1, "name": INIT, "data": {"appId": "a/b: c"}, "code": 0,
         "realCode": 0, "mock": "none", "bufferCount": 0},
        {"seq": 2, "kind": "call", "engine": 1, "name": ENTER, "data": {"channel": "lobby"}, "code": 0,
         "realCode": 0, "mock": "none", "bufferCount": 0}]}
    assert written[SNAPSHOTS[0]].endswith(b"}\n") and b'\n  "entries": [\n' in written[SNAPSHOTS[0]]

    run().assert_outcomes(passed=2)
    assert snapshots(pytester) == written

    pytester.makepyfile(test_snapshots=SNAPSHOT_TESTS.replace('"lobby"', '"hall"'))
    changed = run()
    changed.assert_outcomes(passed=1, failed=1)
    changed.stdout.fnmatch_lines([
        "E * AssertionError: the journal differs from the snapshot */__kest_snapshots__/test_snapshots/"
        "test_join[[]a%2Fb%3A%20c[]].json (--kest-update-snapshots rewrites it):",
        "E * --- */test_join[[]a%2Fb%3A%20c[]].json (stored)",
        "E * +++ the journal now",
        'E * -        "channel": "lobby"',
        'E * +        "channel": "hall"',
    ])
    assert snapshots(pytester) == written

    run("--kest-update-snapshots").assert_outcomes(passed=2)
    updated = snapshots(pytester)
    assert updated == {name: text.replace(b'"lobby"', b'"hall"') for name, text in written.items()}
    run().assert_outcomes(passed=2)


def test_the_same_tests_write_the_same_bytes(pytester, run):
    pytester.makepyfile(test_snapshots=SNAPSHOT_TESTS)
    run().assert_outcomes(passed=2)
    first = snapshots(pytester)
    for path in (pytester.path / "__kest_snapshots__/test_snapshots").iterdir():
        path.unlink()
    run().assert_outcomes(passed=2)
    assert snapshots(pytester) == first and len(first) == 2


@pytest.mark.parametrize("option, ci, why", [
    ([], "true", "CI=true"),
    (["--kest-ci"], None, "--kest-ci"),
])
def test_a_ci_run_fails_on_a_missing_snapshot_instead_of_writing_it(pytester, run, monkeypatch, option, ci, why):
    pytester.makepyfile(test_snapshots=SNAPSHOT_TESTS)
    if ci is not None:
        monkeypatch.setenv("CI", ci)
    refused = run(*option)
    refused.assert_outcomes(passed=1, failed=1)
    refused.stdout.fnmatch_lines([
        f"E * AssertionError: no snapshot */test_join[[]a%2Fb%3A%20c[]].json: a CI run ({why}) does not write "
        "missing snapshots; run the test once without, check the file it writes and commit it"])
    assert snapshots(pytester) == {}


def test_an_empty_ci_variable_is_no_ci_run(pytester, run, monkeypatch):
    pytester.makepyfile(test_snapshots=SNAPSHOT_TESTS)
    monkeypatch.setenv("CI", "")
    run().assert_outcomes(passed=2)
    assert list(snapshots(pytester)) == SNAPSHOTS


SURFACE_CONFTEST = """
import kest

# Before the run starts: not counted.
with kest.load().engine() as engine:
    engine.call("RtcEngine_release")
"""
SURFACE_TESTS = """
def test_calls_and_a_delivered_event(kest):
    with kest.engine() as engine:
        engine.call("RtcEngine_initialize")
        engine.call("RtcEngine_enterChannel", {"channel": "lobby"})
        kest.mock_code("RtcEngine_enterChannel", -17)
        engine.call("RtcEngine_enterChannel", {"channel": "hall"})
        assert engine.trigger("RtcEngineEventHandler_onJoinChannelSuccess") == kest.DELIVERED


def test_events_nothing_observes(kest):
    with kest.engine() as engine:
        assert engine.trigger("RtcEngineEventHandler_onJoinChannelSuccess") == kest.NO_OBSERVER
        assert engine.trigger("RtcEngineEventHandler_onConnectionLost") == kest.NO_OBSERVER
"""
PLAIN_TEST = """
def test_without_the_fixture():
    pass
"""


def test_the_run_reports_the_surface_its_tests_reached(pytester, run):
    pytester.makeconftest(SURFACE_CONFTEST)
    pytester.makepyfile(test_surface=SURFACE_TESTS, test_plain=PLAIN_TEST)
    done = run("--kest-surface=surface.json")
    done.assert_outcomes(passed=3)
    assert "kest: 1 of 205 events delivered, 2 APIs called" in done.stdout.lines
    surface = json.loads((pytester.path / "surface.json").read_text())
    assert surface["apis"] == {INIT: {"calls": 1, "changed": 0}, ENTER: {"calls": 2, "changed": 1}}
    assert len(surface["events"]) == 205
    assert {name: counts for name, counts in surface["events"].items() if any(counts.values())} == {
        JOIN: {"triggered": 2, "delivered": 1}, LOST: {"triggered": 1, "delivered": 0}}

    # A run whose tests never use the fixture prints nothing; the file asked for has every event, at zero.
    plain = run("--kest-surface=plain.json", "test_plain.py")
    plain.assert_outcomes(passed=1)
    assert [line for line in plain.stdout.lines if line.startswith("kest:")] == []
    zeros = json.loads((pytester.path / "plain.json").read_text())
    assert zeros["apis"] == {} and len(zeros["events"]) == 205
    assert {count for counts in zeros["events"].values() for count in counts.values()} == {0}


def test_the_workers_counts_are_added_up():
    first = {"apis": {INIT: {"calls": 1, "changed": 0}},
             "events": {JOIN: {"triggered": 2, "delivered": 1}, LOST: {"triggered": 0, "delivered": 0}}}
    second = {"apis": {INIT: {"calls": 2, "changed": 1}, ENTER: {"calls": 1, "changed": 0}},
              "events": {JOIN: {"triggered": 1, "delivered": 0}, LOST: {"triggered": 3, "delivered": 3}}}
    total = {"apis": {INIT: {"calls": 3, "changed": 1}, ENTER: {"calls": 1, "changed": 0}},
             "events": {JOIN: {"triggered": 3, "delivered": 1}, LOST: {"triggered": 3, "delivered": 3}}}
    assert add_surfaces(first, second) == total
    assert first["apis"][INIT] == {"calls": 1, "changed": 0}  # the workers' own counts stay as they were

    # As the controller hears of them: a worker that used the fixture hands its counts over, one that did not
    # hands nothing, and a worker that crashed has no output at all.
    controller = _Run(config=None)
    for node in (types.SimpleNamespace(workeroutput={SURFACE_OUTPUT: first}), types.SimpleNamespace(workeroutput={}),
                 types.SimpleNamespace(workeroutput={SURFACE_OUTPUT: second}), types.SimpleNamespace()):
        controller.pytest_testnodedown(node, None)
    assert controller.workers == total
    assert surface_line(controller.workers) == "kest: 2 of 2 events delivered, 2 APIs called"
    assert surface_line({"apis": {INIT: {"calls": 1, "changed": 0}}, "events": {}}) == (
        "kest: 0 of 0 events delivered, 1 API called")
