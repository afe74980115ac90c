"""Checks at the package's boundary: nothing of the wrong type or out of range reaches the library."""

import json
import math
import numbers
from collections.abc import Mapping

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1
UINT32_MAX = 2**32 - 1
MILLISECONDS_PER_SECOND = 1000


def text(value, what):
    """A str as NUL-terminated UTF-8. An inner NUL would silently cut the text at the C side."""
    if not isinstance(value, str):
        raise TypeError(f"{what} must be a str, not {type(value).__name__}")
    if "\0" in value:
        raise ValueError(f"{what} must not contain a NUL character: {value!r}")
    return _utf8(value, what)


def _utf8(value, what):
    try:
        return value.encode("utf-8")
    except UnicodeEncodeError as error:
        raise ValueError(f"{what} is not encodable as UTF-8: {error}") from None


def optional_text(value, what):
    return None if value is None else text(value, what)


def int32(value, what, minimum=INT32_MIN):
    """An integer the C side receives unchanged (ctypes would wrap one out of range)."""
    return integer(value, what, minimum, INT32_MAX)


def uint32(value, what):
    return integer(value, what, 0, UINT32_MAX)


def integer(value, what, minimum, maximum):
    """An int (a bool is refused) within minimum..maximum."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{what} must be an int, not {type(value).__name__}")
    if not minimum <= value <= maximum:
        raise ValueError(f"{what} must be within {minimum}..{maximum}, got {value}")
    return int(value)


def milliseconds(seconds, what):
    """A duration given in seconds as the library's whole milliseconds, rounded up: a wait never ends before
    the time asked for."""
    if isinstance(seconds, bool) or not isinstance(seconds, numbers.Real):
        raise TypeError(f"{what} must be a number of seconds, not {type(seconds).__name__}")
    # A tiny negative value would round up to 0: the sign is checked before rounding.
    if not math.isfinite(seconds) or seconds < 0 or math.ceil(seconds * MILLISECONDS_PER_SECOND) > INT32_MAX:
        raise ValueError(f"{what} must be within 0..{INT32_MAX / MILLISECONDS_PER_SECOND} seconds, "
                         f"got {seconds}")
    return math.ceil(seconds * MILLISECONDS_PER_SECOND)


def json_text(value, owner):
    """A call's data: a str is sent as it stands (so a malformed text can be sent on purpose), a dict or
    list as its JSON text (see json_value), None as a null pointer."""
    if value is None:
        return None
    if isinstance(value, (Mapping, list, tuple)):
        return json_value(value, owner)
    if isinstance(value, str):
        return text(value, "data")
    raise TypeError(f"data must be a str, dict, list or None, not {type(value).__name__}")


def json_value(value, owner):
    """`value` (mappings with str keys, lists or tuples, str, int, float, bool, None, at any depth) as
    UTF-8 JSON text. Refused, naming `owner` (the event or API) and the path ("info.fileName",
    "speakers[1].uid"): a text with a NUL (the C side would cut it there), a NaN or infinite number (JSON
    has none), a key that is not a str, a value of any other type."""
    return json.dumps(plain(value, owner), separators=(",", ":"), allow_nan=False).encode("utf-8")


def plain(value, owner, path=""):
    """`value` as dicts, lists and JSON scalars, checked as json_value says; `path` is where it stands."""
    if isinstance(value, str):
        if "\0" in value:
            raise ValueError(f"{owner}: {path or 'the value'}: a text must not contain a NUL character: "
                             f"{value!r}")
        return value
    if isinstance(value, float) and not math.isfinite(value):
        raise ValueError(f"{owner}: {path or 'the value'}: {value!r} is not a JSON number (NaN or infinite)")
    if value is None or isinstance(value, (bool, int, float)):
        return value
    if isinstance(value, Mapping):
        plain_value = {}
        for key, item in value.items():
            if not isinstance(key, str):
                raise TypeError(f"{owner}: {path or 'the value'}: keys must be str, not "
                                f"{type(key).__name__} ({key!r})")
            member = f"{path}.{key}" if path else key
            if "\0" in key:
                raise ValueError(f"{owner}: {member!r}: a name must not contain a NUL character")
            plain_value[key] = plain(item, owner, member)
        return plain_value
    if isinstance(value, (list, tuple)):
        return [plain(item, owner, f"{path}[{index}]") for index, item in enumerate(value)]
    raise TypeError(f"{owner}: {path or 'the value'}: a {type(value).__name__} has no JSON form; give a dict, "
                    f"list, str, int, float, bool or None")


def result_bytes(value):
    """A mocked result: a str with its NUL (the caller reads it back as that text, so one with a NUL inside
    is refused), bytes exactly (NULs included)."""
    if isinstance(value, str):
        data = text(value, "a mocked result") + b"\0"
    elif isinstance(value, (bytes, bytearray, memoryview)):
        data = bytes(value)
    else:
        raise TypeError(f"a mocked result must be a str or bytes, not {type(value).__name__}")
    if len(data) > INT32_MAX:
        raise ValueError(f"a mocked result is at most {INT32_MAX} bytes, got {len(data)}")
    return data
