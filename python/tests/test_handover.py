"""Handing a debug engine to the binding layer's own code: its address, or the engine object itself as a
ctypes argument."""

import ctypes

import pytest

from kest._library import ApiCallParams

API = "RtcEngine_enterChannel"


@pytest.fixture
def call_api(kest):
    """The stand-in's C helper running CallApi, declared as a binding layer's ctypes code would."""
    function = ctypes.CDLL(kest.path).TevraWrapperCallApi
    function.restype = ctypes.c_int32
    function.argtypes = [ctypes.c_void_p, ctypes.POINTER(ApiCallParams)]
    return function


def call_through(call_api, handle):
    result = ctypes.create_string_buffer(64)
    params = ApiCallParams(name=API.encode(), data=b'{"channel":"lobby"}',
                           result=ctypes.cast(result, ctypes.c_void_p))
    return call_api(handle, ctypes.byref(params)), result.value.decode()


def test_the_binding_layers_calls_go_through_the_engine_it_was_handed(kest, call_api):
    kest.mock_code(API, -17)
    with kest.engine() as engine, kest.fake_engine() as fake:
        assert isinstance(engine.address, int) and engine.address != fake.address
        assert call_through(call_api, engine) == (-17, '{"result":0}')
        assert call_through(call_api, engine.address) == (-17, '{"result":0}')
        # The separate fake engine's API engine is the stand-in's own: no journal, no mocks.
        assert call_through(call_api, fake) == (0, '{"result":0}')
    assert [(entry["name"], entry["code"]) for entry in kest.journal()] == [(API, -17), (API, -17)]
    # A closed engine hands nothing over (ctypes reports the ValueError as an ArgumentError).
    for handle in (lambda: engine.address, lambda: engine._as_parameter_, lambda: call_through(call_api, engine)):
        with pytest.raises((ValueError, ctypes.ArgumentError), match="closed"):
            handle()
