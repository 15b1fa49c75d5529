"""What the Python tests share: how a check fails and how a test says it was
skipped (CTest's SKIP_RETURN_CODE)."""

SKIP = 77


class Failure(Exception):
    """A check that did not hold; the message says what was seen instead."""


def check(condition, message):
    if not condition:
        raise Failure(message)
